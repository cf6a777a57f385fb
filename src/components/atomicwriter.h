// Whole-file reads and atomic whole-file writes.
//
// Every file the program writes (documents, new files, the settings files) goes
// through writeFileAtomically: the bytes go to a temporary file beside the target,
// every write is checked for a shortfall (a full disk cuts a write short without an
// error), and only a complete file replaces the target. A failed or interrupted
// write leaves the old file whole. Permissions are kept; a symbolic link stays a
// link and the file it names is written.
#pragma once

#include "common/status.h"

#include <QByteArray>
#include <QString>

Status readWholeFile(const QString &path, QByteArray *bytes);
Status writeFileAtomically(const QString &path, const QByteArray &bytes);
