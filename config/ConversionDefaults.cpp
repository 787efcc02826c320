#include "config/ConversionDefaults.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

// ostrana.ini is read by this small reader rather than QSettings because QSettings changes the
// values on the way: it splits an unquoted comma into a list, trims spaces at either end, gives
// values starting with '@' a meaning of their own, and treats ';' as the start of a comment.
// Keys and IVs are arbitrary texts whose every character counts, so here a value is exactly what
// follows the first '=' on its line.

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype firstNonBlank(const QString& line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return i;
}

bool isCommentStart(QChar c)
{
    return c == u';' || c == u'#';
}

// "[name]", with blanks allowed around it and an optional comment after the ']'. Returns false
// for a line that starts with '[' but is not a well-formed header.
bool parseSectionHeader(const QString& line, qsizetype open, QString& name)
{
    const qsizetype close = line.indexOf(u']', open + 1);
    if (close < 0)
        return false;
    const qsizetype rest = close + 1 + firstNonBlank(line.mid(close + 1));
    if (rest < line.size() && !isCommentStart(line[rest]))
        return false;
    name = line.mid(open + 1, close - open - 1).trimmed();
    return true;
}

// One pair of double quotes around the whole value is removed, so that spaces at either end can
// be made visible; anything else stays as written.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString ConversionDefaults::settingsFilePath()
{
    // Without an application object applicationDirPath() is empty, which would turn the path
    // into "/ostrana.ini" at the root of the file system.
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ostrana.ini");
}

ConversionDefaults ConversionDefaults::load()
{
    return fromFile(settingsFilePath());
}

ConversionDefaults ConversionDefaults::fromFile(const QString& path)
{
    ConversionDefaults defaults;
    if (path.isEmpty())
        return defaults;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaults;
    QByteArray content = file.readAll();
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);

    bool inDefaults = false;
    for (QByteArray rawLine : content.split('\n')) {
        if (rawLine.endsWith('\r'))
            rawLine.chop(1);

        // Decoded line by line so that one line of broken UTF-8 is skipped on its own instead of
        // reaching a key as replacement characters. A BOM has already been taken off the file;
        // one inside a line is a character like any other.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString line = decoder.decode(rawLine);
        if (decoder.hasError())
            continue;

        const qsizetype start = firstNonBlank(line);
        if (start == line.size() || isCommentStart(line[start]))
            continue;

        if (line[start] == u'[') {
            QString name;
            // A broken header still ends the previous section: its keys are not taken for
            // defaults until a well-formed [defaults] follows.
            inDefaults = parseSectionHeader(line, start, name) &&
                         name.compare(QLatin1String("defaults"), Qt::CaseInsensitive) == 0;
            continue;
        }

        const qsizetype equals = line.indexOf(u'=');
        if (!inDefaults || equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString value = unquoted(line.mid(equals + 1));
        if (name.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0)
            defaults.keyText = value;
        else if (name.compare(QLatin1String("iv"), Qt::CaseInsensitive) == 0)
            defaults.ivText = value;
    }
    return defaults;
}
