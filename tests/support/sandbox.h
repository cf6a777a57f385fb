// A temporary working folder that becomes the process's current directory for
// the life of a test, with helpers to write and read its files. The user's data
// folder (where drafts are kept) is one of the test's own too.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class Sandbox {
public:
    Sandbox() : m_previous(QDir::currentPath()), m_previousData(qgetenv("XDG_DATA_HOME"))
    {
        QDir::setCurrent(m_dir.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }
    ~Sandbox()
    {
        QDir::setCurrent(m_previous);
        if (m_previousData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previousData);
    }

    // The user's data folder for the test.
    QString dataPath() const { return m_data.path(); }

    QString path() const { return QDir::toNativeSeparators(m_dir.path()); }
    QString path(const QString &relative) const
    {
        return QDir::toNativeSeparators(m_dir.filePath(relative));
    }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString file = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(file));
        out.write(bytes);
    }

    QByteArray read(const QString &relative) const
    {
        QFile in(m_dir.filePath(relative));
        if (!in.open(QIODevice::ReadOnly))
            return QByteArray();
        return in.readAll();
    }

    bool exists(const QString &relative) const
    {
        return QFileInfo::exists(m_dir.filePath(relative));
    }

    // property.ini with the three string records.
    void writeState(const QString &first, const QString &second, const QString &third) const
    {
        write(QStringLiteral("property.ini"), record(first) + record(second) + record(third));
    }

    static QByteArray record(const QString &text) { return '"' + text.toUtf8() + "\"\r\n"; }

private:
    QString m_previous;
    QByteArray m_previousData;
    QTemporaryDir m_dir;
    QTemporaryDir m_data;
};
