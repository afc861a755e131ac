#pragma once

#include "documents/FindSettings.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <cstdint>

class CXList;

// The script face of the program's find and replace settings, published as
// the script global "FindParameters": the texts, options and find-in-files
// fields of CFindSettings, four history lists (most recent first, each cut to
// its limit) and the saved file "FindParameters.bin" in the data folder
// (without it the settings come from the profile's "FindParameters"
// sections). Scripts may use it from their own threads: the fields are
// guarded by the settings' lock and the lists by their own.
class CXFindParameters final : public platform::AutomationObject, public CFindSettings {
public:
    static const platform::RuntimeClass classCXFindParameters;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXFindParameters; }
    const platform::MemberTable& DispatchMembers() const override;

    static constexpr int FileVersion = 4;
    static constexpr int DefaultHistoryCount = 20;
    static constexpr int MinimumHistoryCount = 4;
    static constexpr const char16_t* FileName = u"FindParameters.bin";

    CXFindParameters();
    ~CXFindParameters() override;

    // ---- script members ----
    std::int32_t GetMaxFindHistoryCount() const;
    void SetMaxFindHistoryCount(std::int32_t count);
    std::int32_t GetMaxReplaceHistoryCount() const;
    void SetMaxReplaceHistoryCount(std::int32_t count);
    std::int32_t GetMaxFileTypeHistoryCount() const;
    void SetMaxFileTypeHistoryCount(std::int32_t count);
    std::int32_t GetMaxSearchPathHistoryCount() const;
    void SetMaxSearchPathHistoryCount(std::int32_t count);
    bool GetWholeWord() const { return WholeWord(); }
    void PutWholeWord(bool on) { SetWholeWord(on); }
    bool GetRegularExpression() const { return RegularExpression(); }
    void PutRegularExpression(bool on) { SetRegularExpression(on); }
    bool GetCaseSensitive() const { return CaseSensitive(); }
    void PutCaseSensitive(bool on) { SetCaseSensitive(on); }
    QString GetFindWhat() const { return FindWhat(); }
    void PutFindWhat(QString text) { AssignFindWhat(text, true); }
    QString GetReplaceWith() const { return ReplaceWith(); }
    void PutReplaceWith(QString text) { AssignReplaceWith(text, true); }
    platform::DispatchPtr GetFindHistoryList() const;
    platform::DispatchPtr GetReplaceHistoryList() const;
    platform::DispatchPtr GetFileTypeHistoryList() const;
    platform::DispatchPtr GetSearchPathHistoryList() const;
    QString GetSearchPath() const;
    void PutSearchPath(QString text);
    QString GetFileTypes() const { return FileTypes(); }
    void PutFileTypes(QString text) { AssignFileTypes(text); }
    bool GetSearchSubFolders() const { return SearchSubFolders(); }
    void PutSearchSubFolders(bool on) { SetSearchSubFolders(on); }
    bool GetSearchDown() const { return SearchDown(); }
    void PutSearchDown(bool on) { SetSearchDown(on); }
    QString GetOutput() const { return Output(); }
    void PutOutput(QString text) { SetOutput(text); }
    bool GetSearchInProject() const { return SearchInProject(); }
    void PutSearchInProject(bool on) { SetSearchInProject(on); }
    QString GetReplaceValue() const { return ReplaceValue(); }
    bool GetSmartReplace() const { return SmartReplace(); }
    void PutSmartReplace(bool on) { SetSmartReplace(on); }
    void UpdateHistoryMember() { UpdateHistory(false); }
    void UpdateFindWhat(QString text) { AssignFindWhat(text, false); }
    void UpdateReplaceWith(QString text) { AssignReplaceWith(text, false); }
    platform::Variant GetFindData() const;

    // ---- the program's own calls ----
    void UpdateHistory(bool found) override;
    QStringList SearchPlaces() const override;
    void ReplaceSearchPlaces(const QStringList& places) override;
    CXList& FindHistory() const { return *m_findHistory; }
    CXList& ReplaceHistory() const { return *m_replaceHistory; }
    CXList& FileTypeHistory() const { return *m_fileTypeHistory; }
    CXList& SearchPathHistory() const { return *m_searchPathHistory; }
    int Version() const;

    // Writes the settings to the file; failures are swallowed (false).
    bool Save(const QString& path) const;
    // Reads the file; when it cannot be opened, the profile's sections. What
    // was read before damage stays; a damaged file is not an error.
    void Load(const QString& path, const QString& profilePath);
    // The settings as the file holds them.
    QByteArray SaveBytes() const;
    // Reads file bytes; false when they were damaged (what came before stays).
    bool LoadBytes(const QByteArray& bytes);

private:
    void LoadFromProfile(const QString& profilePath);
    void FinishLoad(int loadedVersion);
    void CutHistories();

    platform::DispatchRef<CXList> m_findHistory;
    platform::DispatchRef<CXList> m_replaceHistory;
    platform::DispatchRef<CXList> m_fileTypeHistory;
    platform::DispatchRef<CXList> m_searchPathHistory;
    int m_version = FileVersion; // guarded by m_mutex
    int m_maxFindHistory = DefaultHistoryCount; // guarded by m_mutex; at least 4 after a set
    int m_maxReplaceHistory = DefaultHistoryCount; // guarded by m_mutex
    int m_maxFileTypeHistory = DefaultHistoryCount; // guarded by m_mutex
    int m_maxSearchPathHistory = DefaultHistoryCount; // guarded by m_mutex; stored only
};

// Makes the program's find settings at the scripting start-up: a new object
// loaded from the data folder, registered as the settings instance and
// published as the script global "FindParameters". At the clean-up the
// object saves itself and is released with the globals.
void CreateFindParameters();
void SaveFindParameters();
