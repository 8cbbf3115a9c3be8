// A settings file of any content read by the INI reader.
#include "common/helpers/IniFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = fuzz::InputFile(data, size, ".ini");
    const QStringList sections = IniFile::SectionNames(file);
    // At most eight sections, and eight keys in each, are read per input, which keeps the reads
    // per run bounded.
    for (const QString& section : sections.mid(0, 8)) {
        const auto pairs = IniFile::ReadSection(file, section);
        for (const auto& pair : pairs.mid(0, 8))
            (void)IniFile::ReadString(file, section, pair.first, QString());
    }
    (void)IniFile::ReadString(file, QStringLiteral("Network"), QStringLiteral("MasterMode"), QString());
    return 0;
}
