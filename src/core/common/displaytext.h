// Text for one line of the window.
#pragma once

#include <QString>

// A text of absurd length (a damaged settings file can hold a path or a name of
// megabytes) is cut in the middle to about the given length, never inside a
// character: laying it out whole would stall the window for many seconds.
QString shortenedForDisplay(const QString &text, qsizetype longest);
