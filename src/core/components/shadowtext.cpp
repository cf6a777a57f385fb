#include "components/shadowtext.h"

#include <utility>

ShadowText::ShadowText(QString designText) : m_utf8(utf8FromText(designText)) {}

QString ShadowText::Text() const
{
    return textFromUtf8(m_utf8);
}

void ShadowText::setText(const QString &text)
{
    m_utf8 = utf8FromText(text);
}

QByteArrayView ShadowText::utf8Text() const
{
    return m_utf8;
}

void ShadowText::setUtf8(QByteArrayView utf8)
{
    m_utf8 = utf8.toByteArray();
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
    DecodedUtf8Document document;
    const Status loaded = loadDocumentAsUtf8(path, &document);
    if (!loaded)
        return loaded;
    m_utf8 = std::move(document.utf8);
    m_format = document.format;
    return Status::success();
}

// Only plain text is ever written: the text holds no formatting to save, whatever
// file type the caller names. An empty text gives an empty file, without a byte
// order mark.
Status ShadowText::SaveFile(const QString &path, int fileType)
{
    Q_UNUSED(fileType);
    return saveDocumentFromUtf8(path, m_utf8, m_format);
}
