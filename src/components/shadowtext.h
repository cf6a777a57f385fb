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

private:
    QString m_text;
    DocumentFormat m_format;
};
