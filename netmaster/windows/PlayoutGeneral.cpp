/*
 * Implements the playout interface over a profile's folder table. OpenProfile checks the name,
 * sets folder 0 to the profile root and folders 1 to 4 from the table or from defaults below the
 * root. ShowFileLocations lets the user edit folders 1 to 4 into a pending set, and
 * ApplyFileLocations writes that set to the table. Close clears the profile and its folders, after
 * which ProfileFolder gives empty text. The audio side is made on first request and keeps its
 * formats in memory only.
 */
#include "netmaster/windows/PlayoutGeneral.h"

#include "common/DebugLog.h"
#include "common/helpers/NameCheck.h"
#include "common/helpers/QuendraPaths.h"
#include "common/helpers/cqdFileFunctions.h"
#include "common/helpers/cqdSettingsFunctions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QString FoldersSection = QStringLiteral("Folders");
}

class PlayoutGeneral::AudioSide : public IPlayoutAudio
{
public:
    class Output : public IPlayoutAudioDevice
    {
    public:
        // Only format 0 starts with a value; formats 1 to 3 start empty.
        explicit Output(bool bShare) : m_bShare(bShare) { m_Formats[0] = QStringLiteral("44100,16,2"); }
        bool ShareFormat() const override { return m_bShare; }
        // Indexes outside 0 to 3 read as empty text, and SetFormatText drops writes to them.
        QString FormatText(int lIndex) const override
        {
            return lIndex >= 0 && lIndex < int(m_Formats.size()) ? m_Formats[size_t(lIndex)] : QString();
        }
        void SetFormatText(int lIndex, const QString& strFormat) override
        {
            if (lIndex >= 0 && lIndex < int(m_Formats.size()))
                m_Formats[size_t(lIndex)] = strFormat;
        }

    private:
        bool m_bShare;
        std::array<QString, 4> m_Formats;
    };

    // Device numbers start at 1: 1 is the main output, 2 the preview; 0 and any other number give
    // null.
    IPlayoutAudioDevice* Device(int lIndex) override
    {
        if (lIndex == 1)
            return &m_Main;
        if (lIndex == 2)
            return &m_Preview;
        return nullptr;
    }

private:
    // The main output follows the preview device's format.
    Output m_Main{true};
    Output m_Preview{false};
};

// Defaulted here, where AudioSide is a complete type, so the unique_ptr holding it can be
// destroyed.
PlayoutGeneral::PlayoutGeneral() = default;
PlayoutGeneral::~PlayoutGeneral() = default;

QString PlayoutGeneral::ProfileRoot(const QString& strProfile)
{
    return QuendraPaths::CommonAppData() + QStringLiteral("/Quendra/Velmar v3.5/Profiles/") + strProfile;
}

QString PlayoutGeneral::DefaultFolderName(int lNumber)
{
    switch (lNumber) {
    case 1: return QStringLiteral("Audio");
    case 2: return QStringLiteral("Logs");
    case 3: return QStringLiteral("Reports");
    case 4: return QStringLiteral("Data");
    default: return QString();
    }
}

QString PlayoutGeneral::FolderTablePath() const
{
    return ProfileRoot(m_strProfile) + QStringLiteral("/Folders.ini");
}

bool PlayoutGeneral::OpenProfile(const QString& strProfile, bool bCreate, bool bFullOpen)
{
    // The name is checked before anything is stored, so a refused name leaves the previous profile
    // and folders as they were.
    QString strReason;
    if (!IsSafeName(strProfile, &strReason)) {
        WriteDebug(QStringLiteral("Playout interface: profile refused: ") + strReason);
        return false;
    }
    m_strProfile = strProfile;
    m_Folders[0] = ProfileRoot(strProfile);
    // Example: with no key "2" in the table, folder 2 becomes <root>/Logs; a stored path is used
    // as it stands, even one outside the root.
    for (int n = 1; n <= 4; ++n) {
        const QString strStored =
            qdSettingsFunctions.ReadIniString(FoldersSection, QString::number(n), QString(), FolderTablePath());
        m_Folders[size_t(n)] = strStored.isEmpty() ? m_Folders[0] + QLatin1Char('/') + DefaultFolderName(n) : strStored;
    }
    // Folders are created only when both flags are set; a folder that cannot be created is logged
    // and the open still succeeds.
    if (bCreate && bFullOpen) {
        for (const QString& strFolder : m_Folders) {
            if (!qdFileFunctions.FolderExists(strFolder) && !qdFileFunctions.CreateFolder(strFolder))
                WriteDebug(QStringLiteral("Playout interface: could not create the folder '") + strFolder + "'");
        }
    }
    WriteDebug(QStringLiteral("Playout interface: opened profile '") + strProfile + "' (debug " +
               QString::number(m_lDebugMode) + (m_bEnterprise ? ", enterprise)" : ", standard)"));
    return true;
}

// Only checks that an object was given; the object is not kept and the owner flag is ignored.
bool PlayoutGeneral::SetApplication(QObject* pApplication, bool)
{
    return pApplication != nullptr;
}

IPlayoutAudio* PlayoutGeneral::Audio()
{
    // Made on the first call and kept until destruction, so formats set through it last across
    // calls and across Close.
    if (!m_pAudio)
        m_pAudio = std::make_unique<PlayoutGeneral::AudioSide>();
    return m_pAudio.get();
}

QString PlayoutGeneral::ProfileFolder(int lNumber) const
{
    // Folder 0 is the profile root; no open profile, or a number outside 0 to 4, gives empty text.
    if (m_strProfile.isEmpty() || lNumber < 0 || lNumber > 4)
        return QString();
    return m_Folders[size_t(lNumber)];
}

bool PlayoutGeneral::ShowFileLocations(bool bEditable, int, const QColor& BackColour, QWidget* pOwner)
{
    // The selection parameter is unused; without an open profile no dialog is shown.
    if (m_strProfile.isEmpty())
        return false;
    QDialog dlg(pOwner);
    dlg.setWindowTitle(QStringLiteral("Velmar File Locations"));
    if (BackColour.isValid()) {
        QPalette pal = dlg.palette();
        pal.setColor(QPalette::Window, BackColour);
        dlg.setPalette(pal);
    }
    // The widgets made with new become children of the dialog through its layout and are freed
    // when dlg leaves scope.
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new QLabel(QStringLiteral("Folders of the profile '%1':").arg(m_strProfile)));
    auto* pForm = new QFormLayout;
    // Slot 0 stays unused so that edit n matches folder n.
    std::array<QLineEdit*, 5> edits{};
    for (int n = 1; n <= 4; ++n) {
        edits[size_t(n)] = new QLineEdit(m_Folders[size_t(n)]);
        edits[size_t(n)]->setReadOnly(!bEditable);
        edits[size_t(n)]->setMinimumWidth(420);
        pForm->addRow(DefaultFolderName(n) + QLatin1Char(':'), edits[size_t(n)]);
    }
    pLayout->addLayout(pForm);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    pLayout->addWidget(pButtons);
    // A cancel leaves m_PendingFolders as it was.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    bool bChanged = false;
    for (int n = 1; n <= 4; ++n) {
        // The pending set is filled even when nothing differs, so Ok without changes still makes
        // ApplyFileLocations write the same paths.
        m_PendingFolders[size_t(n)] = edits[size_t(n)]->text().trimmed();
        bChanged = bChanged || m_PendingFolders[size_t(n)] != m_Folders[size_t(n)];
    }
    return bChanged;
}

bool PlayoutGeneral::ApplyFileLocations(const QString& strProfile, bool bSave)
{
    // For another profile, or without bSave, nothing is written and the pending set is kept.
    if (strProfile != m_strProfile || !bSave)
        return false;
    bool bOk = true;
    for (int n = 1; n <= 4; ++n) {
        const QString& strFolder = m_PendingFolders[size_t(n)];
        // An emptied box is skipped, so clearing a path never removes its stored value.
        if (strFolder.isEmpty())
            continue;
        // bOk stays on the right so every write is tried even after one fails.
        bOk =
            qdSettingsFunctions.WriteIniString(FoldersSection, QString::number(n), strFolder, FolderTablePath()) && bOk;
    }
    if (!bOk)
        WriteDebug(QStringLiteral("Playout interface: the folder table could not be written to ") + FolderTablePath());
    // Cleared after failed writes too, so a retry needs the dialog again.
    m_PendingFolders = {};
    return bOk;
}

QStringList PlayoutGeneral::CommandList() const
{
    return {
        QStringLiteral("Log Play"),           QStringLiteral("Log Stop"),       QStringLiteral("Log Next"),
        QStringLiteral("Log Cue Next Break"), QStringLiteral("Log Dump Break"), QStringLiteral("Cart Play"),
        QStringLiteral("Cart Stop"),          QStringLiteral("Cart Next"),      QStringLiteral("Voice Track Record"),
        QStringLiteral("Mute Monitor"),       QStringLiteral("Kill All Audio"),
    };
}

bool PlayoutGeneral::Close()
{
    // Returns whether a profile was open; the pending folders and the audio side are left as they
    // are.
    const bool bWasOpen = !m_strProfile.isEmpty();
    m_strProfile.clear();
    m_Folders = {};
    return bWasOpen;
}
