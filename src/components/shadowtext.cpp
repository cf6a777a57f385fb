#include "components/shadowtext.h"

#include <QStringDecoder>

#include <utility>

ShadowText::ShadowText(QString designText) : m_utf8(designText.toUtf8()) {}

// A leading U+FEFF is a character of the text, as in the editor: the decoder keeps
// it, where QString::fromUtf8 would drop it.
QString ShadowText::Text() const
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(m_utf8);
}

void ShadowText::setText(const QString &text)
{
    m_utf8 = text.toUtf8();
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
    DocumentFormat format = m_format;
    if (m_utf8.isEmpty())
        format.byteOrderMark = false;
    return saveDocumentFromUtf8(path, m_utf8, format);
}
