#include "components/sourceeditor.h"
