// Why a call to the system failed, in the words of the interface.
#pragma once

#include <QString>

// The reason for an errno value read right after the failing call; where the
// value is one the program has no words of its own for, the fallback (a library's
// own description) or else the system's.
QString describeSystemError(int error, const QString &fallback = QString());
