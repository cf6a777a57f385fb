// File1: the windowless list of the HTML files of one folder.
//
// The names match the pattern ("*.html;*.htm", without regard to case) and are
// kept in a stable sorted order. Setting ListIndex from code raises Click, as a
// selection by the user would.
#pragma once

#include "common/status.h"

#include <QObject>
#include <QStringList>

class FileList : public QObject {
    Q_OBJECT
public:
    explicit FileList(QObject *parent = nullptr);

    QString Path() const { return m_path; }
    // Lists the folder; a folder that cannot be listed leaves the list as it was.
    Status setPath(const QString &path);
    // Lists the current folder again.
    Status Refresh();
    // Lists the current folder again and keeps the selected name selected when
    // it is still there; no Click, as nothing new is selected. A folder that is
    // gone has no names (and is reported); the path stays, so the folder is
    // listed again once it is back.
    Status Reread();

    QString Pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);

    int ListCount() const { return int(m_names.size()); }
    const QStringList &names() const { return m_names; }

    int ListIndex() const { return m_index; }
    // -1 clears the selection; an index the list does not have is an error and
    // changes nothing. Raises Click on success.
    Status setListIndex(int index);
    QString FileName() const; // empty when nothing is selected

signals:
    void Click();

private:
    Status list(const QString &path);

    QString m_path;
    QString m_pattern = QStringLiteral("*.html;*.htm");
    QStringList m_names;
    int m_index = -1;
};
