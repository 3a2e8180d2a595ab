// "settings.ini": an in-memory INI file written whole after every change. Sections and
// keys keep their order and their spelling, names match without regard to case, other
// sections and keys are kept. Written as UTF-8 with byte-order mark and CR LF line ends:
// "[Section]", "Name=Value" lines, an empty line after each section.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

class SettingsFile : public QObject
{
    Q_OBJECT

public:
    // Binds to `path` and loads it when it exists (a missing file is an empty object and
    // is not created). Throws FileError when the file cannot be read or is not UTF-8.
    explicit SettingsFile(const QString& path, QObject* parent = nullptr);
    // Binds to `path` without reading anything.
    SettingsFile(const QString& path, std::nullptr_t, QObject* parent = nullptr);

    // Opens `path`; when that fails, deletes the file and opens it again (which may
    // throw). The result belongs to `parent`.
    static SettingsFile* OpenWithRecovery(const QString& path, QObject* parent);

    const QString& path() const { return m_path; }

    // Whole number: decimal, or hexadecimal after "0x" or "$"; `fallback` when absent
    // or not a number.
    int ReadInteger(const QString& section, const QString& name, int fallback) const;
    QString ReadString(const QString& section, const QString& name, const QString& fallback) const;
    // Stores the value in memory and writes the whole file; throws FileError when it
    // cannot be written (the value stays in memory).
    void WriteInteger(const QString& section, const QString& name, int value);
    void WriteString(const QString& section, const QString& name, const QString& value);

    // The text as it is written (for tests), and the parser.
    QByteArray serialize() const;
    // Throws FileError when the bytes are not UTF-8.
    void parse(const QByteArray& bytes);

    // Reads a whole number the way ReadInteger does; false when it is none.
    static bool ParseInteger(const QString& text, int* value);

private:
    struct Key
    {
        QString name;
        QString value;
        bool hasValue = true;
    };
    struct Section
    {
        QString name;
        std::vector<Key> keys;
    };

    const Key* findKey(const QString& section, const QString& name) const;

    QString m_path;
    std::vector<Section> m_sections;
};
