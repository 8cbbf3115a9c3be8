/*
 * Builds one command-line text from arguments and finds switches in it. CommandLine returns an
 * override stored by SetCommandLine under a mutex. Without one, it rebuilds the text on every call
 * from QCoreApplication's arguments or from /proc/self/cmdline. HasSwitch and SwitchValue both go
 * through FindSwitch, which splits the text with Words and compares the part of each word before
 * "=".
 */
#include "common/CommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <mutex>

namespace {
std::mutex g_mutex;
// Once set it is never cleared, so even an empty override wins over the real arguments.
bool g_bSet = false;
QString g_strCommandLine;

// Arguments without a blank, or already starting with a quote, pass unchanged. "/Out=My File"
// becomes /Out="My File", while "My File" becomes "My File" in quotes. A blank before the "="
// quotes the whole argument.
QString QuoteArgument(const QString& strArg)
{
    if (!strArg.contains(QLatin1Char(' ')) || strArg.startsWith(QLatin1Char('"')))
        return strArg;
    const int eq = strArg.indexOf(QLatin1Char('='));
    if (strArg.startsWith(QLatin1Char('/')) && eq > 0 && !strArg.left(eq).contains(QLatin1Char(' ')))
        return strArg.left(eq + 1) + QLatin1Char('"') + strArg.mid(eq + 1) + QLatin1Char('"');
    return QLatin1Char('"') + strArg + QLatin1Char('"');
}

// The words of a command line: split at blanks outside double quotes.
QStringList Words(const QString& strCommandLine)
{
    QStringList words;
    QString word;
    bool inQuotes = false;
    // A quote toggles the state but stays in the word, so SwitchValue still sees and strips it.
    for (QChar ch : strCommandLine) {
        if (ch == QLatin1Char('"'))
            inQuotes = !inQuotes;
        if (!inQuotes && (ch == QLatin1Char(' ') || ch == QLatin1Char('\t'))) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
            continue;
        }
        word += ch;
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// The word that is the switch strName, or a null text.
QString FindSwitch(const QString& strCommandLine, const QString& strName)
{
    // The first word whose name matches wins, so a repeated switch yields its first value.
    for (const QString& w : Words(strCommandLine)) {
        const int eq = w.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? w : w.left(eq);
        if (name.compare(strName, Qt::CaseInsensitive) == 0)
            return w;
    }
    return QString();
}
} // namespace

QString CommandLineFromArgs(const QStringList& lstArgs)
{
    QStringList parts;
    for (const QString& a : lstArgs)
        parts.append(QuoteArgument(a));
    return parts.join(QLatin1Char(' '));
}

QString CommandLineFromArgs(int argc, const char* const* argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return CommandLineFromArgs(args);
}

QString CommandLine()
{
    {
        // The lock covers only the override check; the fallback texts are built outside it.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_bSet)
            return g_strCommandLine;
    }
    if (QCoreApplication::instance()) {
        QStringList args = QCoreApplication::arguments();
        if (!args.isEmpty())
            args.removeFirst();
        return CommandLineFromArgs(args);
    }
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QStringList args;
    // /proc/self/cmdline ends each argument with a NUL, so the split leaves a trailing empty
    // element. That element is dropped below, after argv[0] is removed.
    for (const QByteArray& a : f.readAll().split('\0'))
        args.append(QString::fromLocal8Bit(a));
    if (!args.isEmpty())
        args.removeFirst();
    while (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return CommandLineFromArgs(args);
}

void SetCommandLine(const QString& strCommandLine)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_bSet = true;
    g_strCommandLine = strCommandLine;
}

bool HasSwitch(const QString& strCommandLine, const QString& strName)
{
    return !FindSwitch(strCommandLine, strName).isNull();
}

QString SwitchValue(const QString& strCommandLine, const QString& strName)
{
    const QString w = FindSwitch(strCommandLine, strName);
    const int eq = w.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    QString value = w.mid(eq + 1);
    // A value with only an opening quote loses it, so /P="ab gives ab. A lone quote character
    // gives an empty value.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    else if (value.startsWith(QLatin1Char('"')))
        value = value.mid(1);
    return value;
}
