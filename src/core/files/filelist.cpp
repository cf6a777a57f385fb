#include "files/filelist.h"

#include "common/bothatonce.h"
#include "common/systemerror.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// The name pattern, prepared once per listing. A pattern of the form "*.ext" with
// a plain ASCII extension is matched by comparing the name's ending without regard
// to case, which needs no decoding of the name; any other pattern goes through a
// case-insensitive wildcard expression.
class NameMatcher {
public:
    explicit NameMatcher(const QString &pattern)
    {
        const QStringList parts = pattern.split(u';', Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const QString item = part.trimmed();
            if (item.isEmpty())
                continue;
            if (isSimpleSuffix(item)) {
                m_suffixes.push_back(item.sliced(1).toLower().toLatin1());
            } else {
                m_expressions.emplace_back(QRegularExpression::wildcardToRegularExpression(item),
                                           QRegularExpression::CaseInsensitiveOption);
            }
        }
    }

    // Whether the name, in the file system's 8-bit encoding (UTF-8 here), matches.
    // Only the suffix patterns are tried here; see needsDecodedName().
    bool matchesBytes(const char *name, size_t length) const
    {
        for (const QByteArray &suffix : m_suffixes) {
            const size_t n = size_t(suffix.size());
            if (length < n)
                continue;
            const char *tail = name + (length - n);
            bool same = true;
            for (size_t i = 0; i < n && same; ++i) {
                char c = tail[i];
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
                same = c == suffix[qsizetype(i)];
            }
            if (same)
                return true;
        }
        return false;
    }

    bool needsDecodedName() const { return !m_expressions.empty(); }

    bool matchesName(const QString &name) const
    {
        for (const QByteArray &suffix : m_suffixes) {
            if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                return true;
        }
        for (const QRegularExpression &expression : m_expressions) {
            if (expression.match(name).hasMatch())
                return true;
        }
        return false;
    }

private:
    static bool isSimpleSuffix(const QString &item)
    {
        if (item.size() < 2 || item[0] != u'*')
            return false;
        for (qsizetype i = 1; i < item.size(); ++i) {
            const QChar c = item[i];
            if (c.unicode() >= 0x80 || c == u'*' || c == u'?' || c == u'[' || c == u']' ||
                c == u'/' || c == u'\\' || c.unicode() < 0x20)
                return false;
        }
        return true;
    }

    std::vector<QByteArray> m_suffixes;
    std::vector<QRegularExpression> m_expressions;
};

// The names of one listing, gathered as bytes in the file system's encoding (UTF-8)
// and sorted before they become QStrings. Each name keeps a sort key beside it: the
// name with ASCII letters lowered, or for a name with other characters its full case
// folding. Names and keys live in one buffer, so gathering 100,000 names costs a few
// allocations, and the sort compares bytes.
class NameCollector {
public:
    void add(const char *name, qsizetype length)
    {
        Entry entry;
        entry.nameAt = m_buffer.size();
        entry.nameLength = length;
        entry.keyAt = entry.nameAt + length;
        // The name, then its key, written in place (the buffer grows geometrically).
        m_buffer.resize(entry.keyAt + length);
        char *const out = m_buffer.data();
        std::memcpy(out + entry.nameAt, name, size_t(length));
        unsigned char any = 0;
        for (qsizetype i = 0; i < length; ++i) {
            const char c = name[i];
            any |= static_cast<unsigned char>(c);
            out[entry.keyAt + i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        const bool ascii = any < 0x80;
        entry.ascii = ascii;
        if (!ascii) {
            m_buffer.truncate(entry.keyAt);
            m_buffer.append(
                QFile::decodeName(QByteArray::fromRawData(name, length)).toCaseFolded().toUtf8());
        }
        entry.keyLength = m_buffer.size() - entry.keyAt;
        setLeadingBytes(&entry);
        m_entries.push_back(entry);
    }

    void add(const QString &name)
    {
        const QByteArray encoded = QFile::encodeName(name);
        add(encoded.constData(), encoded.size());
    }

    // Case-insensitive order, ties broken by the exact name, so the order never
    // depends on the order in which the file system returns the names. A long list
    // is sorted and made into QStrings half on another thread, half on this one.
    QStringList takeSorted()
    {
        const bool inHalves = qsizetype(m_entries.size()) >= InHalvesFrom;
        const auto middle = m_entries.begin() + qsizetype(m_entries.size()) / 2;
        if (inHalves) {
            bothAtOnce([&] { std::sort(m_entries.begin(), middle, inOrder()); },
                       [&] { std::sort(middle, m_entries.end(), inOrder()); });
            std::inplace_merge(m_entries.begin(), middle, m_entries.end(), inOrder());
        } else {
            std::sort(m_entries.begin(), m_entries.end(), inOrder());
        }
        const qsizetype count = qsizetype(m_entries.size());
        QStringList names(count);
        QString *const out = names.data();
        if (inHalves)
            bothAtOnce([&] { decode(0, count / 2, out); }, [&] { decode(count / 2, count, out); });
        else
            decode(0, count, out);
        m_entries.clear();
        m_buffer.clear();
        return names;
    }

private:
    struct Entry {
        qsizetype nameAt = 0;
        qsizetype nameLength = 0;
        qsizetype keyAt = 0;
        qsizetype keyLength = 0;
        // The key's first 16 bytes as two big-endian numbers, zero after its end: they
        // order as the bytes do (a key holds no zero byte), so most comparisons of the
        // sort are settled here without reading the buffer.
        std::array<quint64, 2> leading{};
        bool ascii = true;
    };

    // Below this many names, a second thread costs more than it saves.
    static constexpr qsizetype InHalvesFrom = 16384;

    // The order of the names: by their keys, ties broken by the exact names.
    struct Order {
        const char *base;
        int compare(qsizetype a, qsizetype aLength, qsizetype b, qsizetype bLength) const
        {
            const int c = std::memcmp(base + a, base + b, size_t(std::min(aLength, bLength)));
            return c != 0 ? c : (aLength < bLength ? -1 : (aLength > bLength ? 1 : 0));
        }
        bool operator()(const Entry &a, const Entry &b) const
        {
            if (a.leading[0] != b.leading[0])
                return a.leading[0] < b.leading[0];
            if (a.leading[1] != b.leading[1])
                return a.leading[1] < b.leading[1];
            const int byKey = compare(a.keyAt, a.keyLength, b.keyAt, b.keyLength);
            if (byKey != 0)
                return byKey < 0;
            return compare(a.nameAt, a.nameLength, b.nameAt, b.nameLength) < 0;
        }
    };
    Order inOrder() const { return Order{m_buffer.constData()}; }
    // The names of the entries from first to last, into out at the same places.
    void decode(qsizetype first, qsizetype last, QString *out) const
    {
        const char *base = m_buffer.constData();
        for (qsizetype i = first; i < last; ++i) {
            const Entry &entry = m_entries[size_t(i)];
            // ASCII reads the same in any encoding a file system uses for names, and
            // widens faster than it decodes.
            const QByteArrayView name(base + entry.nameAt, entry.nameLength);
            out[i] =
                entry.ascii ? QString::fromLatin1(name) : QFile::decodeName(name.toByteArray());
        }
    }
    void setLeadingBytes(Entry *entry) const
    {
        const auto *key =
            reinterpret_cast<const unsigned char *>(m_buffer.constData()) + entry->keyAt;
        const qsizetype length = std::min<qsizetype>(entry->keyLength, 16);
        for (qsizetype i = 0; i < length; ++i)
            entry->leading[size_t(i / 8)] |= quint64(key[i]) << (8 * (7 - i % 8));
    }
    QByteArray m_buffer;
    std::vector<Entry> m_entries;
};

QString cannotList(const QString &path, const QString &why)
{
    return QStringLiteral("フォルダーを一覧できません: %1 (%2)").arg(path, why);
}

#ifdef Q_OS_UNIX
// Why a folder could not be listed: a folder that is gone is named as such.
QString whyNotListed(int error)
{
    return error == ENOENT ? QStringLiteral("フォルダーがありません") : describeSystemError(error);
}

// Lists with readdir: the entry types come with the names, so only symbolic links
// (and entries of file systems that do not report a type) need a stat, and a name
// is matched on its bytes before anything is decoded. About twice as fast as
// QDirIterator on a folder of 100,000 pages.
Status listNative(const QString &path, const NameMatcher &matcher, NameCollector *names)
{
    const QByteArray encoded = QFile::encodeName(path);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir)
        return Status::failure(cannotList(path, whyNotListed(errno)));
    const int dirFd = ::dirfd(dir);

    for (;;) {
        // readdir reports the end and an error alike with a null entry; only errno
        // tells them apart, so it is cleared before every call (a failed stat of a
        // broken link below sets it).
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const char *name = entry->d_name;
        const size_t length = std::strlen(name);
        if (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.')))
            continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;

        if (!matcher.matchesBytes(name, length)) {
            if (!matcher.needsDecodedName() ||
                !matcher.matchesName(
                    QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length)))))
                continue;
        }
        if (entry->d_type != DT_REG) {
            // A link counts when it leads to a regular file.
            struct stat info;
            if (::fstatat(dirFd, name, &info, 0) != 0 || !S_ISREG(info.st_mode))
                continue;
        }
        names->add(name, qsizetype(length));
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        return Status::failure(cannotList(path, whyNotListed(readError)));
    return Status::success();
}
#endif

// The portable way, used where readdir is not available.
[[maybe_unused]] Status listPortable(const QString &path, const NameMatcher &matcher,
                                     NameCollector *names)
{
    const QFileInfo folder(path);
    if (!folder.exists())
        return Status::failure(cannotList(path, QStringLiteral("フォルダーがありません")));
    if (!folder.isDir())
        return Status::failure(cannotList(path, QStringLiteral("フォルダーではありません")));
    if (!folder.isReadable())
        return Status::failure(cannotList(path, QStringLiteral("許可がありません")));

    // QDir::Files includes links to files and leaves out broken links.
    QDirIterator it(path, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (matcher.matchesName(name))
            names->add(name);
    }
    return Status::success();
}

} // namespace

FileList::FileList(QObject *parent) : QObject(parent) {}

Status FileList::setPath(const QString &path)
{
    return list(QDir::toNativeSeparators(path));
}

Status FileList::Refresh()
{
    return list(m_path);
}

Status FileList::Reread()
{
    const QString selected = FileName();
    if (Status listed = list(m_path); !listed) {
        if (!m_path.isEmpty() && !QFileInfo::exists(m_path)) {
            m_names.clear();
            m_index = -1;
        }
        return listed;
    }
    if (!selected.isEmpty())
        m_index = int(m_names.indexOf(selected));
    return Status::success();
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    // The names always follow the pattern: a folder already listed is listed again.
    // If that fails the old names stay, as with any listing that fails.
    if (!m_path.isEmpty())
        list(m_path);
}

Status FileList::setListIndex(int index)
{
    if (index < -1 || index >= m_names.size())
        return Status::failure(QStringLiteral("一覧に番号 %1 の項目がありません").arg(index));
    m_index = index;
    emit Click();
    return Status::success();
}

QString FileList::FileName() const
{
    if (m_index < 0 || m_index >= m_names.size())
        return QString();
    return m_names.at(m_index);
}

// Lists the folder into a new list and takes it over only when the whole listing
// succeeded; the selection is cleared without raising Click.
Status FileList::list(const QString &path)
{
    if (path.isEmpty())
        return Status::failure(cannotList(path, QStringLiteral("フォルダーが指定されていません")));

    const NameMatcher matcher(m_pattern);
    NameCollector names;
#ifdef Q_OS_UNIX
    const Status listed = listNative(path, matcher, &names);
#else
    const Status listed = listPortable(path, matcher, &names);
#endif
    if (!listed)
        return listed;

    m_path = path;
    m_names = names.takeSorted();
    m_index = -1;
    return Status::success();
}
