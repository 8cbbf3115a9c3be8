#pragma once
// The on-air information file source: turns a text or HTML file that another
// program keeps up to date into on-air log items (the item on air now and the
// ones that follow), cut out by the item templates of the serial profile.
//
// Each template holds six text-field rules: Title, Artist, Type, Status,
// HDReference and Length. With "LinePerItem" every line of the file is one
// item cut by the first template; otherwise template i cuts item i out of the
// whole file. Templates are read from the sections [ZorbaneItem.Current],
// [ZorbaneItem.Next01], [ZorbaneItem.Next02]... and [ZorbaneSourceSettings]
// LinePerItem of a serial profile; a later read only adds to them.
// User-interface thread only.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class cTextField;
class qdLogItems;

class cZorbaneFileSource
{
public:
    cZorbaneFileSource();
    ~cZorbaneFileSource();
    cZorbaneFileSource(const cZorbaneFileSource&) = delete;
    cZorbaneFileSource& operator=(const cZorbaneFileSource&) = delete;

    // Full path of the on-air information file; empty when none. A path from
    // the root ("/..."), a UNC path ("\\server\...") or a drive path ("X:...")
    // is read; anything else (a web address) gives an empty text to parse.
    QString SourceLocation;
    // Last-modified time of the file at the last check that read it; invalid
    // until then.
    QDateTime SourceLastModified;

    // The items of the last successful check, in order: the collection
    // itself, which each check clears and refills.
    std::shared_ptr<qdLogItems> LogItems() const { return m_pLogItems; }

    // Reads the item templates from a serial profile. False when the file is
    // missing or empty.
    bool ReadFromConfigFile(const QString& Filename);
    // Reads the file and rebuilds LogItems. False, with one debug-log line
    // saying why and LogItems unchanged, when there is no location, no file,
    // an unreadable time or text, or (unless PreviewMode) an unchanged file.
    // PreviewMode reads even an unchanged file and leaves SourceLastModified.
    bool CheckSource(bool PreviewMode);

private:
    struct ItemTemplate;
    bool IsFilePath() const;
    ItemTemplate& TemplateAt(size_t lIndex);

    bool m_bLinePerItem = true;
    std::vector<std::unique_ptr<ItemTemplate>> m_templates; // [0] is template 1
    std::shared_ptr<qdLogItems> m_pLogItems;
};
