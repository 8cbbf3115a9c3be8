// The command line as one text and its switches. Switches ("/DEBUG",
// "/Profile=Studio", "/diag") are matched as whole words: a switch begins at
// the start of the text or after a blank outside double quotes, and its name
// ends at "=", a blank or the end, so "/Profile=X/diagnostics" holds no
// "/diag" and "/StandardAsk" is not "/Standard". Names compare without regard
// to case.
#pragma once

#include <QString>
#include <QStringList>

// One text from the arguments (argv[0] excluded): joined with single blanks;
// an argument holding a blank is put in double quotes, unless it is of the form
// /Name=value, where only the value is quoted.
QString CommandLineFromArgs(int argc, const char* const* argv);
QString CommandLineFromArgs(const QStringList& lstArgs);

// The process command line: as set, else built from QCoreApplication's
// arguments, else from /proc/self/cmdline.
QString CommandLine();
void SetCommandLine(const QString& strCommandLine);

// True when strCommandLine holds the switch strName (with its "/").
bool HasSwitch(const QString& strCommandLine, const QString& strName);
// The value after "=" of the switch, without enclosing double quotes; empty
// when the switch is missing or has no value.
QString SwitchValue(const QString& strCommandLine, const QString& strName);
