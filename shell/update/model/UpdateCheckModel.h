#pragma once
// The first wizard page without its widgets: the rows of the program and an
// attached device, the query naming them, the records of the service's
// answer, and which record the selection marks for download.
#include "UpdData.h"
#include "UpdateHost.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::update {

// One list row: columns 0 to 3 and the product key it is matched by.
struct UpdateRow {
    QString name;     // column 0: program name or device's full type text
    QString current;  // column 1: installed version
    QString online;   // column 2: available version
    QString language; // column 3
    QString key;      // the answer's Product for this row
};

// The texts of the request steps 0 to 6.
extern const char* const UpdateStepTexts[7];

class CUpdateCheckModel {
public:
    static constexpr int kMaxRows = 2;

    // The program's name as the service knows it: ProductName, in Corvane
    // followed by " x64".
    static QString ProgramName(const QString& productName);

    // Builds rows and query: the program, then the first identified device
    // with a short type text.
    void Fill(const QString& productName, const QString& productVersion, const std::vector<UpdateDevice>& devices);
    void Clear();

    // "&d=" + program name with "_" for blanks, "+" + a device's short type text.
    const QString& Query() const { return m_query; }
    // Installed versions of the queried products, in query order.
    const QStringList& InstalledVersions() const { return m_installed; }
    const std::vector<UpdateRow>& Rows() const { return m_rows; }
    std::vector<CUpdData>& Records() { return m_records; }
    const std::vector<CUpdData>& Records() const { return m_records; }

    // Before each request: no answer of an earlier request is matched again.
    void ClearAnswer();

    // Reads the answer; false when it is not well-formed XML (`error` set).
    // `anyRecord` tells whether it named anything at all; only then are the
    // online columns filled from the first record of each row's key.
    bool ApplyAnswer(const QByteArray& answer, bool& anyRecord, AnswerError* error = nullptr);

    // Sets a value column (1 and up) of an existing row; true when the row's
    // available version is newer than its installed one (the page selects the
    // row then, when nothing is selected yet).
    bool SetItemText(int row, int column, const QString& text);
    // Whether the row's column 2 offers a newer version than column 1.
    bool IsNewer(int row) const;

    // Marks the records of the selected rows that offer a newer version;
    // true when something is marked.
    bool MarkDownloads(const std::vector<int>& selectedRows);
    // The first marked record with a url and a Size above 0, null when none.
    const CUpdData* FirstDownload() const;

private:
    std::vector<UpdateRow> m_rows;
    QString m_query;
    QStringList m_installed;
    std::vector<CUpdData> m_records;
};

// The decimal value of a record's Size (leading digits, as a count of 1 KiB
// blocks); 0 when it holds none or more than the download can count.
long long SizeBlocks(const QString& size);

} // namespace kv::update
