#pragma once
// The control server's own lines: what one received line means, and the texts
// of the lines the server writes. Lines that begin with "+" belong to the
// control server and never reach the command interpreter.
//
//   +CLIENT Name="<computer name>" Detail="<text>"   client -> server, first line
//   +STATUS?                                         client -> server
//   +STATUS <status text, CR as {0D}, LF as {0A}>    server -> client
//   +DENIED <address of the client holding control>  server -> client, then closed
//
// The "+" words are compared without regard to case; so are the parameter
// names Name and Detail. A value in double quotes runs to the next double
// quote; an unquoted value runs to the next blank.

#include <QString>

struct NetControlLine
{
    enum class Kind
    {
        Message,      // a message of the text protocol for the interpreter
        Empty,        // nothing but blanks: carries no message
        Client,       // "+CLIENT": Name and Detail below
        StatusQuery,  // "+STATUS?"
        OtherControl, // any other line beginning with "+": ignored
    };

    Kind LineKind = Kind::Empty;
    QString Name;   // "+CLIENT" only; empty when not given
    QString Detail; // "+CLIENT" only; empty when not given

    static NetControlLine Parse(const QString& line);
};

// "+STATUS " and the status text with each CR written {0D} and each LF {0A},
// so the answer stays one line.
QString NetControlStatusLine(const QString& statusText);

// "+DENIED " and the numeric address of the client that holds control.
QString NetControlDeniedLine(const QString& holderAddress);
