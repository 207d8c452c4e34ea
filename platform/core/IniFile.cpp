/*
 * Holds an INI file in memory as a preamble of lines and an ordered list of sections. Each line is
 * either a key/value pair or a raw text kept verbatim, so comments and odd lines survive a
 * rewrite. Writes mark the object dirty and, in Immediate mode outside a batch, rewrite the whole
 * file at once. Otherwise the file is written by updateFile, or by the destructor when changes are
 * pending.
 */
#include "IniFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>

namespace plat {

IniFile::IniFile(const QString &fileName, WriteMode mode) : m_fileName(fileName), m_mode(mode)
{
    // A file that cannot be read leaves the object empty, so writes then create it.
    load();
}

IniFile::~IniFile()
{
    // A std::exception from saving is logged rather than thrown out of the destructor.
    if (m_dirty) {
        try {
            updateFile();
        } catch (const std::exception &e) {
            qWarning().noquote() << "IniFile: could not save" << m_fileName << ":" << e.what();
        }
    }
}

void IniFile::load()
{
    // Settings are small regular files: anything else (a device, a pipe, a huge file)
    // reads as empty rather than forever.
    const QFileInfo info(m_fileName);
    if (!info.exists())
        return; // a missing file reads as empty
    if (!info.isFile()) {
        qWarning().noquote() << "IniFile:" << m_fileName << "is not a regular file; read as empty";
        return;
    }
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Reading one byte past the limit is enough to tell an oversized file without reading it all.
    const QByteArray bytes = f.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes) {
        qWarning().noquote() << "IniFile:" << m_fileName << "is larger than" << MaxFileBytes << "bytes; read as empty";
        return;
    }
    QString text;
    // A UTF-8 byte-order mark selects UTF-8; anything else is read as GB18030, or in the local
    // encoding when that converter is missing.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder dec("GB18030");
        text = dec.isValid() ? dec.decode(bytes) : QString::fromLocal8Bit(bytes);
    }
    Section *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Splitting "a\n" gives a final empty piece, which would otherwise become a blank line
        // each time the file is saved.
        if (i == lines.size() - 1 && line.isEmpty())
            break; // text ended with a line break
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) ) {
            int close = t.indexOf(QLatin1Char(']'));
            // A header with no "]" takes the rest of the line as its name. A repeated section name
            // starts a separate section, and lookups find the first one.
            const QString name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
            m_sections.append(Section{name, {}});
            current = &m_sections.last();
            continue;
        }
        Line l;
        const int eq = line.indexOf(QLatin1Char('='));
        // A line whose first "=" is at position 0, or that starts with ";", or has no "=", is kept
        // as a raw line.
        if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            l.key = line.left(eq).trimmed();
            l.value = cleanValue(line.mid(eq + 1));
        }
        // A key that trims to empty also falls back to a raw line, so every line is either a key
        // or raw text.
        if (l.key.isEmpty()) {
            l.key.clear();
            l.raw = line;
        }
        if (current)
            current->lines.append(l);
        else
            m_preamble.append(l);
    }
}

// Trims and strips one pair of matching quotes: "\" a \"" reads as " a ".
QString IniFile::cleanValue(const QString &raw)
{
    QString v = raw.trimmed();
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            v = v.mid(1, v.size() - 2);
    }
    return v;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // Names compare trimmed and ignoring case.
    const QString n = name.trimmed();
    for (auto &s : m_sections)
        if (s.name.compare(n, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The const overloads reuse the mutable lookups; they return pointers into the same data.
    return const_cast<IniFile *>(this)->findSection(name);
}

IniFile::Line *IniFile::findKey(Section &s, const QString &key)
{
    const QString k = key.trimmed();
    for (auto &l : s.lines)
        if (!l.key.isEmpty() && l.key.compare(k, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

const IniFile::Line *IniFile::findKey(const Section &s, const QString &key)
{
    return findKey(const_cast<Section &>(s), key);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    if (!s)
        return def;
    const Line *l = findKey(*s, key);
    return l ? l->value : def;
}

bool IniFile::parseInteger(const QString &text, int *out)
{
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    // "0x1F" and "$1F" both read as 31. Anything else is parsed as decimal.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Values outside the int range are refused instead of being truncated.
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    *out = int(v);
    return true;
}

bool IniFile::parseFloat(const QString &text, double *out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

QString IniFile::formatFloat(double value)
{
    // Fifteen significant digits, so 0.1 is written as "0.1" rather than with binary noise.
    QString s = QString::number(value, 'g', 15);
    return s;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int v;
    return parseInteger(readString(section, key), &v) ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Read as an integer: "0" is false and any other integer is true. A non-integer such as "yes"
    // gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    double v;
    return parseFloat(readString(section, key), &v) ? v : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Line breaks are removed because a value must fit on one line of the file. Then a value that
    // cleanValue would alter, such as " x" or "\"x\"", is wrapped in quotes so it reads back
    // unchanged.
    QString v = value;
    v.replace(QLatin1String("\r"), QString()).replace(QLatin1String("\n"), QString());
    // Blanks at either end, or quotes around the whole value, would be lost by
    // the read rules: such a value is written inside quotes so it reads back as is.
    if (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace() || cleanValue(v) != v))
        v = QLatin1Char('"') + v + QLatin1Char('"');
    Section *s = findSection(section);
    if (!s) {
        // A missing section is appended at the end of the file.
        m_sections.append(Section{section.trimmed(), {}});
        s = &m_sections.last();
    }
    if (Line *l = findKey(*s, key)) {
        l->value = v;
    } else {
        // New keys go after the section's last key, before trailing blank lines.
        int pos = s->lines.size();
        // Raw lines holding text, such as comments, stop the step back, so a new key never goes
        // before them.
        while (pos > 0 && s->lines[pos - 1].key.isEmpty() && s->lines[pos - 1].raw.trimmed().isEmpty())
            --pos;
        s->lines.insert(pos, Line{key.trimmed(), v, QString()});
    }
    changed();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, formatFloat(value));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key);
}

QStringList IniFile::readSections() const
{
    QStringList out;
    for (const auto &s : m_sections) {
        bool dup = false;
        // Repeated sections are listed once, under the spelling of their first occurrence.
        for (const auto &o : out)
            dup = dup || o.compare(s.name, Qt::CaseInsensitive) == 0;
        if (!dup)
            out.append(s.name);
    }
    return out;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const auto &l : s->lines)
            if (!l.key.isEmpty())
                out.append(l.key);
    return out;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const auto &l : s->lines)
            if (!l.key.isEmpty())
                out.append(l.key + QLatin1Char('=') + l.value);
    return out;
}

void IniFile::eraseSection(const QString &section)
{
    bool any = false;
    // Walks backwards so removals do not shift the sections still to be checked; every section
    // with the name goes.
    for (int i = m_sections.size() - 1; i >= 0; --i)
        if (m_sections[i].name.compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            any = true;
        }
    if (any)
        changed();
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    bool any = false;
    // Only the first section of that name is searched, but every matching key in it is removed.
    for (int i = s->lines.size() - 1; i >= 0; --i)
        if (!s->lines[i].key.isEmpty() && s->lines[i].key.compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
            s->lines.removeAt(i);
            any = true;
        }
    if (any)
        changed();
}

void IniFile::changed()
{
    m_dirty = true;
    // Inside a batch, only the dirty flag is set; batch writes once at the end.
    if (m_mode == WriteMode::Immediate && m_batch == 0)
        updateFile();
}

// Batches nest through the m_batch counter. Only the outermost call writes, and it writes even
// when fn throws, before the exception is passed on.
void IniFile::batch(const std::function<void()> &fn)
{
    ++m_batch;
    try {
        fn();
    } catch (...) {
        --m_batch;
        if (m_batch == 0 && m_mode == WriteMode::Immediate)
            updateFile();
        throw;
    }
    --m_batch;
    if (m_batch == 0 && m_mode == WriteMode::Immediate)
        updateFile();
}

void IniFile::updateFile()
{
    // Nothing is written when nothing changed since the last save or load.
    if (!m_dirty)
        return;
    QString text;
    auto put = [&text](const Line &l) {
        text += l.key.isEmpty() ? l.raw : l.key + QLatin1Char('=') + l.value;
        text += QLatin1String("\r\n");
    };
    for (const auto &l : m_preamble)
        put(l);
    for (const auto &s : m_sections) {
        // Lines end in CR LF and each section is written as "[name]" followed by its lines in
        // their kept order.
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const auto &l : s.lines)
            put(l);
    }
    QStringEncoder enc("GB18030");
    // Written as GB18030, the same code page load uses when no byte-order mark is present, so the
    // text reads back unchanged.
    const QByteArray bytes = enc.isValid() ? QByteArray(enc.encode(text)) : text.toLocal8Bit();
    const QFileInfo info(m_fileName);
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath()))
        throw IniWriteError(QStringLiteral("Cannot create folder %1").arg(info.absolutePath()).toStdString());
    QSaveFile f(m_fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw IniWriteError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, f.errorString()).toStdString());
    // Cleared only after a successful commit, so a failed save is tried again on the next change
    // or by the destructor.
    m_dirty = false;
}

} // namespace plat
