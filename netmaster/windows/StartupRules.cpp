/*
 * Implements the start-up rules as stateless functions over their inputs. Only the folder paths
 * read anything outside: the common application-data path, and the communication-log rule, which
 * is handed on to cComLogFile. The break range is arithmetic on the normalised time in whole
 * seconds.
 */
#include "netmaster/windows/StartupRules.h"

#include "netmaster/splits/cComLogFile.h"

#include "common/CommandLine.h"
#include "common/helpers/QuendraPaths.h"
#include "common/helpers/cqdDateFunctions.h"

#include <cmath>

namespace StartupRules {
QString StartupOptions(const QString& strCommandLine)
{
    // Capitalising the whole line is what makes switch lookups ignore case; e.g. "/diag
    // /Profile=Studio" becomes " /DIAG /PROFILE=STUDIO".
    return QStringLiteral(" ") + strCommandLine.toUpper();
}

bool HasStartupSwitch(const QString& strOptions, const QString& strSwitch)
{
    return HasSwitch(strOptions, strSwitch);
}

ProfileChoice ForcedProfile(const QString& strCommandLine, const QString& strProfileArgument)
{
    // Read from the line as typed, not from the capitalised options, so the profile name keeps its
    // case.
    const QString strFromLine = SwitchValue(strCommandLine, QStringLiteral("/Profile"));
    // An empty value from the line falls through to the argument; when both are empty the result
    // has Source None and an empty name.
    if (!strFromLine.isEmpty())
        return {strFromLine, ProfileSource::CommandLine};
    if (!strProfileArgument.isEmpty())
        return {strProfileArgument, ProfileSource::Argument};
    return {};
}

QString ScreenWarningText()
{
    return QStringLiteral("Velmar Network Master will only run in 1024x768 screen resolution or higher.");
}

QString ScreenErrorText()
{
    return QStringLiteral("You must have your display set to at least 1024x768 to use Velmar Network Master"
                          "\n\nYou can change this in 'Display' in your Windows Control Panel"
                          "\n\nQuendra strongly recommend you use a resolution of 1024x768 or higher");
}

QString ProfileFolderFor(const QString& strProfileName)
{
    return QuendraPaths::CommonAppData() + QStringLiteral("/Quendra/Velmar Network v3/Tools/Master/Profiles/") +
        strProfileName;
}

QString CommLogFolderFor(const QString& strPlayoutFolder4)
{
    return cComLogFile::CommLogFolderFor(strPlayoutFolder4);
}

std::pair<SerialDate, SerialDate> InitialBreakRange(const SerialDate& sdNow)
{
    const SerialDate sdNormal = qdDateFunctions.Normalise(sdNow);
    // Fractions of a second are dropped before the minute and hour starts are taken. At 00:05:10
    // the seconds are 310, the minute start is 300 and the hour start is 0, so the range runs from
    // 900 seconds before 00:05:00 to 01:59:59.
    const double dSeconds = std::floor(static_cast<double>(sdNormal.Time));
    const double dMinuteStart = dSeconds - std::fmod(dSeconds, 60.0);
    const double dHourStart = dSeconds - std::fmod(dSeconds, 3600.0);
    const SerialDate sdStart =
        qdDateFunctions.SubtractSeconds(900.0, qdDateFunctions.MakeSerialDate(sdNormal.Date, dMinuteStart));
    const SerialDate sdEnd =
        qdDateFunctions.AddSeconds(7199.0, qdDateFunctions.MakeSerialDate(sdNormal.Date, dHourStart));
    return {sdStart, sdEnd};
}
} // namespace StartupRules
