// IniFile: a Windows profile file ("WageRep.ini", "BillPrinter.ini",
// "LayoutCfg.ini", ...) read and written the way the profile functions do it.
//
// - Section and key names match without regard to letter case; sections and
//   keys stay in file order, new ones are appended.
// - The text on disk is code page 936 (read as GB18030, its superset), lines
//   end in CR LF when written; UTF-8 files with a byte-order mark are read too.
// - A value is the rest of its line after the first "=": blanks around it are
//   dropped, and so are quotation marks (" or ') that enclose the whole value.
//   A value written with blanks at an end (or enclosed in quotes) is written
//   inside quotes, so that it reads back unchanged.
// - The first of two sections (or keys) with one name is the one that counts.
// - Typed reads return the default when the key is absent or its text does not
//   convert; booleans are written "1"/"0" and read as "integer other than 0".
//
// The file is read when the object is made (a missing file reads as empty).
// Writes go to disk at once (Immediate) or at updateFile()/destruction
// (Deferred); a failed write throws IniWriteError.
#pragma once

#include "PlatformExport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace plat {

class PLATFORM_EXPORT IniWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PLATFORM_EXPORT IniFile
{
public:
    enum class WriteMode { Immediate, Deferred };
    // A settings file larger than this, or one that is not a regular file, reads as empty.
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

    explicit IniFile(const QString &fileName, WriteMode mode = WriteMode::Immediate);
    ~IniFile(); // Deferred: saves pending changes; a failure is logged, not thrown
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    double readFloat(const QString &section, const QString &key, double def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    // General decimal text: up to 15 significant digits, "." as the point,
    // no trailing zeros (19.44, 30, 5).
    void writeFloat(const QString &section, const QString &key, double value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    QStringList readSections() const;                      // names in file order
    QStringList readSection(const QString &section) const; // key names in file order
    QStringList readSectionValues(const QString &section) const; // "key=value" lines

    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Writes pending changes (Deferred mode); throws IniWriteError on failure.
    void updateFile();

    // Runs fn with writes held back, then saves once (Immediate mode): for
    // writers of many keys at a time. Exceptions of fn pass through after the
    // changes made so far are saved.
    void batch(const std::function<void()> &fn);

    // Conversions shared with code that reads profile-style values itself.
    static QString formatFloat(double value);
    static bool parseInteger(const QString &text, int *out);
    static bool parseFloat(const QString &text, double *out);
    // The profile rule for one raw value: trim, then drop enclosing quotes.
    static QString cleanValue(const QString &raw);

private:
    struct Line {
        QString key;  // empty for a line that holds no key (comment, blank)
        QString value;
        QString raw;  // the line as read, for lines without a key
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };

    void load();
    void changed();
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static Line *findKey(Section &s, const QString &key);
    static const Line *findKey(const Section &s, const QString &key);

    QString m_fileName;
    WriteMode m_mode;
    QList<Line> m_preamble; // lines before the first section
    QList<Section> m_sections;
    bool m_dirty = false;
    int m_batch = 0;
};

} // namespace plat
