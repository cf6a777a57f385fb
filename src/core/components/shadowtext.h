// RichTextBox2: the shadow copy of the document, a text holder with no window.
#pragma once

#include "components/plaintextdocument.h"

class ShadowText : public PlainTextDocument {
public:
    explicit ShadowText(QString designText = QString());

    QString Text() const override;
    void setText(const QString &text) override;
    DocumentFormat Format() const override;
    void setFormat(const DocumentFormat &format) override;
    Status LoadFile(const QString &path) override;
    Status SaveFile(const QString &path, int fileType = 1) override;

    // The text in UTF-8, as the source editor stores it: the window copies the
    // editor's text here and compares the two without converting either. The view
    // stays valid until the text next changes.
    QByteArrayView utf8Text() const;
    void setUtf8(QByteArrayView utf8);

private:
    // UTF-8 rather than UTF-16: the copy of a large document costs its size once.
    QByteArray m_utf8;
    DocumentFormat m_format;
};
