/*
 * Turns an errno value into a short reason in the interface's words for the usual file failures;
 * any other value gets the caller's fallback or the system's own message.
 */
#include "common/systemerror.h"

#include <cerrno>
#include <cstring>

QString describeSystemError(int error, const QString &fallback)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("許可がありません");
    case ENOENT:
        return QStringLiteral("見つかりません");
    case ENOTDIR:
        return QStringLiteral("フォルダーではありません");
    case EISDIR:
        return QStringLiteral("フォルダーです");
    case ENOSPC:
        return QStringLiteral("ディスクに空きがありません");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限を超えました");
#endif
    case EROFS:
        return QStringLiteral("読み取り専用の場所です");
    case ENAMETOOLONG:
        return QStringLiteral("名前が長すぎます");
    default:
        // strerror's text is decoded from the local 8-bit encoding.
        return fallback.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : fallback;
    }
}
