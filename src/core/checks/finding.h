// What a check of a page found: a place in the page's text and a line that says
// what is wrong there. The checks read the text as the editor holds it (UTF-8,
// whatever the file's encoding), so offsets are the editor's own positions.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace checks {

enum class Check { Encoding, Links, Markup };

enum class Severity {
    Error,      // the page shows wrongly, or a link leads nowhere
    Warning,    // a browser repairs it, perhaps not as meant
    NotChecked, // a remote address: nothing leaves the machine
};

struct Finding {
    Check check = Check::Markup;
    Severity severity = Severity::Error;
    qsizetype offset = 0; // where the caret goes
    qsizetype length = 0; // what is selected from there; may be 0
    int line = 1;         // 1-based
    int column = 1;       // 1-based, in characters
    QString message;      // one line, in the interface's language

    friend bool operator==(const Finding &, const Finding &) = default;
};

struct Place {
    int line = 1;
    int column = 1;
};

// The line and column of offset in utf8 (LF, CR LF and CR each end a line; a
// column counts characters, a tab as one).
Place placeOf(QByteArrayView utf8, qsizetype offset);
// The reverse: the offset of a line and a column counted that way, clamped to the
// line's end and the text's end.
qsizetype offsetOf(QByteArrayView utf8, int line, int column);
// A finding's line and column filled in from its offset.
void place(QByteArrayView utf8, QList<Finding> *findings);

// A change of the text as the editor reports it: length bytes inserted at
// position, or deleted from position.
struct TextChange {
    enum class Kind { Inserted, Deleted };
    Kind kind = Kind::Inserted;
    qsizetype position = 0;
    qsizetype length = 0;
};
// The places moved by the changes, in the order they were made. A place after a
// change moves with the text; one inside deleted text goes to where the
// deletion was.
void followChanges(QList<Finding> *findings, const QList<TextChange> &changes);

} // namespace checks
