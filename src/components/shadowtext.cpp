#include "components/shadowtext.h"

#include <utility>

ShadowText::ShadowText(QString designText) : m_text(std::move(designText)) {}

QString ShadowText::Text() const
{
    return m_text;
}

void ShadowText::setText(const QString &text)
{
    m_text = text;
}

DocumentFormat ShadowText::Format() const
{
    return m_format;
}

void ShadowText::setFormat(const DocumentFormat &format)
{
    m_format = format;
}

Status ShadowText::LoadFile(const QString &path)
{
    DecodedDocument document;
    const Status loaded = loadDocument(path, &document);
    if (!loaded)
        return loaded;
    m_text = std::move(document.text);
    m_format = document.format;
    return Status::success();
}

// Only plain text is ever written: the text holds no formatting to save, whatever
// file type the caller names. An empty text gives an empty file, without a byte
// order mark.
Status ShadowText::SaveFile(const QString &path, int fileType)
{
    Q_UNUSED(fileType);
    DocumentFormat format = m_format;
    if (m_text.isEmpty())
        format.byteOrderMark = false;
    return saveDocument(path, m_text, format);
}
