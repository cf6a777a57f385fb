// Drafts: the unsaved text of a document, kept aside in the user's data folder
// until it is saved, restored or discarded, so that nothing typed is lost when
// another page is opened, the program ends or is killed.
//
// A draft holds the editor's own storage (UTF-8, with any bytes that are not
// UTF-8 as they are) and the document's format (encoding, byte order mark, line
// endings), so that a restored draft saved unedited writes the same bytes as the
// text it was. A draft's file is named by a key of its document's path and the
// moment it was kept; text that came from no file has drafts too. A new draft
// never replaces one on disk: the writer removes its own earlier one once the new
// one is whole, and a draft from an earlier run stays until the user restores or
// discards it, or the document is saved. Drafts are written whole or not at all,
// into a folder only the user may read.
#pragma once

#include "common/status.h"
#include "components/documentcodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

struct Draft {
    QString document; // the absolute path of the document, empty for text from no file
    QByteArray utf8;  // the editor's text as it stores it
    DocumentFormat format;
    QDateTime written; // when the draft was kept
    QString file;      // where it lies, once kept or read

    friend bool operator==(const Draft &, const Draft &) = default;
};

namespace drafts {

// The user's data folder for drafts (".../tolvane/drafts").
QString folder();
// Writes the draft into a file of its own, whole or not at all; its file is
// filled in.
Status keep(Draft *draft);
// The drafts of a document that can be read, oldest first.
QList<Draft> of(const QString &document);
// Every draft that can be read, oldest first.
QList<Draft> all();
// The documents that have a draft that can be read, without reading their texts.
QSet<QString> documents();
// Removes one draft.
void remove(const Draft &draft);
// Removes every draft of a document but the one in the file given.
void discard(const QString &document, const QString &except = QString());

// The draft was kept after the document was last written (or the document is gone).
bool isNewerThanItsDocument(const Draft &draft);

} // namespace drafts
