/*
 * Supplies data for the command-line splitter's tests: each case pairs a Windows command line with
 * the arguments it must yield, program name first. splitCases() feeds a table-driven test, while
 * shellBaitArguments() and shellBaitExpected() form one matched pair whose lists must be changed
 * together, item for item.
 */
#pragma once

// Windows command lines for tst_process. They live here because moc misreads raw string literals with an odd
// number of quotes, and these are much easier to check as raw strings.

#include <QList>
#include <QString>
#include <QStringList>

struct SplitCase
{
    const char *name;
    QString commandLine;
    // The full argument list, program included; an empty list is the answer for an empty or
    // blank-only line.
    QStringList expected;
};

// Outside the program name, backslashes are literal unless a quote follows: 2n backslashes before
// a quote give n backslashes and the quote opens or closes a quoted part, 2n+1 give n and a
// literal quote, so a\\\"b yields a\"b. Inside quotes a doubled quote gives one quote and leaves
// the part open. The program name keeps every backslash and uses quotes only to group, so
// "C:\dir\"x y splits at the blank.
inline QList<SplitCase> splitCases()
{
    return {
        {"plain words", "prog a b c", {"prog", "a", "b", "c"}},
        {"tabs and runs of blanks", "prog\ta  \t b \t", {"prog", "a", "b"}},
        {"leading blanks", " \t prog a", {"prog", "a"}},
        {"empty", "", {}},
        {"only blanks", " \t ", {}},
        {"quoted blank", R"(prog "a b" c)", {"prog", "a b", "c"}},
        {"quoted tab", "prog \"a\tb\"", {"prog", "a\tb"}},
        {"quotes inside a word", R"(prog a"b c"d)", {"prog", "ab cd"}},
        {"unclosed quote runs to the end", R"(prog "a  b)", {"prog", "a  b"}},
        {"escaped quote", R"(prog a\"b)", {"prog", R"(a"b)"}},
        {"escaped quotes in quotes", R"(prog "say \"hi\"" x)", {"prog", R"(say "hi")", "x"}},
        {"backslashes alone are literal",
         R"(prog C:\dir\file a\\b c\\\d)",
         {"prog", R"(C:\dir\file)", R"(a\\b)", R"(c\\\d)"}},
        {"trailing backslashes are literal", R"(prog a\\ b\)", {"prog", R"(a\\)", R"(b\)"}},
        {"2 backslashes + quote: 1 backslash, quote opens", R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
        {"4 backslashes + quote: 2 backslashes, quote opens", R"(prog a\\\\"b c")", {"prog", R"(a\\b c)"}},
        {"3 backslashes + quote: 1 backslash, literal quote", R"(prog a\\\"b c)", {"prog", R"(a\"b)", "c"}},
        {"5 backslashes + quote: 2 backslashes, literal quote", R"(prog a\\\\\"b)", {"prog", R"(a\\"b)"}},
        {"folder with trailing backslash in quotes swallows the quote",
         R"(prog "C:\Program Files\" next)",
         {"prog", R"(C:\Program Files" next)"}},
        {"folder with doubled trailing backslash in quotes",
         R"(prog "C:\Program Files\\" next)",
         {"prog", R"(C:\Program Files\)", "next"}},
        {"empty quoted argument", R"(prog "" b "")", {"prog", "", "b", ""}},
        {"doubled quote inside quotes", R"(prog "a ""b"" c")", {"prog", R"(a "b" c)"}},
        {"doubled quote keeps the quoted part open", R"(prog a"b"" c" d)", {"prog", R"(ab" c)", "d"}},
        {"four quotes give one quote", R"(prog """")", {"prog", "\""}},
        {"shell characters are plain text",
         "prog $(touch x) ; | * `id` >out",
         {"prog", "$(touch", "x)", ";", "|", "*", "`id`", ">out"}},
        {"quoted program with blanks",
         R"("C:\Program Files\App\setup.exe" /S)",
         {R"(C:\Program Files\App\setup.exe)", "/S"}},
        {"program: backslash before quote is literal", R"("C:\dir\"x y)", {R"(C:\dir\x)", "y"}},
        {"program: quotes group only", R"(C:\a" b"\c.exe arg)", {R"(C:\a b\c.exe)", "arg"}},
        {"program: tab ends it", "prog\targ", {"prog", "arg"}},
        {"program: empty quoted", R"("" a)", {"", "a"}},
    };
}

// Arguments full of blanks, quotes and shell syntax, as written on a command line, and as they must arrive.
inline QString shellBaitArguments()
{
    return R"( "two words" "say \"hi\"" $(touch pwned) ; | * "a;b|c && touch pwned2" 'single' `touch pwned3` > redirected "" end)";
}

// Fifteen items, one for each argument of shellBaitArguments(): shell syntax arrives as plain
// text, split only at blanks outside quotes, and the quoted "" arrives as an empty argument.
inline QStringList shellBaitExpected()
{
    return {"two words", R"(say "hi")", "$(touch", "pwned)", ";",          "|", "*",  "a;b|c && touch pwned2",
            "'single'",  "`touch",      "pwned3`", ">",      "redirected", "",  "end"};
}
