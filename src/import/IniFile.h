#pragma once
// A small reader for the import's settings file. QSettings cannot be used: its
// values hold ";" and ",", which it would take for comments and lists.
#include <QList>
#include <QPair>
#include <QString>

namespace tivra::import {

class IniFile
{
public:
    // Throws std::runtime_error when the file cannot be read.
    static IniFile load(const QString &path);
    static IniFile parse(const QByteArray &bytes);

    // Sections and keys compare without regard to case.
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // The first value of the key; fallback when it is absent.
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // The section's lines as key and value, in file order.
    QList<QPair<QString, QString>> entries(const QString &section) const;

private:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    const Section *find(const QString &section) const;

    QList<Section> m_sections;
};

} // namespace tivra::import
