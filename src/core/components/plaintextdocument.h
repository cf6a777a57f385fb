// The contract shared by the source editor (RichTextBox1) and the shadow copy
// (RichTextBox2): the program treats both as plain-text boxes.
#pragma once

#include "common/status.h"
#include "components/documentcodec.h"

#include <QString>

class PlainTextDocument {
public:
    virtual ~PlainTextDocument() = default;

    // The whole content; a string that is set reads back unchanged (NUL included).
    virtual QString Text() const = 0;
    virtual void setText(const QString &text) = 0;

    // The encoding and byte order mark that SaveFile writes with: those of the last
    // document loaded, or UTF-8 without a mark before any load.
    virtual DocumentFormat Format() const = 0;
    virtual void setFormat(const DocumentFormat &format) = 0;

    // Replaces the whole content with the file's text. On failure the content and
    // the format stay as they were.
    virtual Status LoadFile(const QString &path) = 0;
    // Writes Text to the path as plain text (fileType 1), creating or replacing it.
    virtual Status SaveFile(const QString &path, int fileType = 1) = 0;
};
