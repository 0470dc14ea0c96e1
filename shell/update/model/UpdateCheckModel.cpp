/*
 * Holds the first wizard page's state. Fill builds the rows and the service query from the program
 * and its devices. ClearAnswer and ApplyAnswer then load the service's records and fill the online
 * columns by product key. MarkDownloads followed by FirstDownload picks the record to fetch. Rows
 * and records are linked only by the row's key and the record's Product.
 */
#include "UpdateCheckModel.h"
#include "CNumber.h"
#include "ProgramVariant.h"
#include "UpdateVersion.h"

namespace kv::update {

const char* const UpdateStepTexts[7] = {"Connect to Server.", "Open HTTP connection.", "Send request.",
                                         "Get status code.",   "Read Data.",            "Ready!",
                                         "HTTP Error!"};

QString CUpdateCheckModel::ProgramName(const QString& productName)
{
    // The service knows Corvane by its 64-bit product key on every system.
    return kv::CurrentProgram().IsCorvane() ? productName + QStringLiteral(" x64") : productName;
}

void CUpdateCheckModel::Clear()
{
    m_rows.clear();
    m_query.clear();
    m_installed.clear();
    m_records.clear();
}

void CUpdateCheckModel::Fill(const QString& productName, const QString& productVersion,
                             const std::vector<UpdateDevice>& devices)
{
    Clear();
    const QString program = ProgramName(productName);
    QString programKey = program;
    // Blanks become underscores, so "Corvane x64" is sent and matched as "Corvane_x64".
    programKey.replace(u' ', u'_');

    m_rows.push_back(UpdateRow{program, QString(), QString(), QString(), programKey});
    m_query = QStringLiteral("&d=") + programKey;
    m_installed.append(productVersion);
    // Counts the query entries, the program included. With kMaxRows at 2, exactly one device can
    // join: devices A (unidentified), B and C give the rows program and B, and the query "&d="
    // plus the program key plus "+" and B's key.
    int products = 1;
    for (const UpdateDevice& d : devices) {
        // Devices that are not identified, or that have no short type text, can't be matched to an
        // answer and are skipped.
        if (!d.identified || d.shortTypeText.isEmpty())
            continue;
        if (int(m_rows.size()) < kMaxRows)
            m_rows.push_back(UpdateRow{d.typeText, QString(), QString(), QString(), d.shortTypeText});
        if (products < kMaxRows) {
            m_query += u'+' + d.shortTypeText;
            m_installed.append(d.versionText);
            ++products;
        }
    }
    // Rows and installed versions are filled in the same order, so the i-th installed version is
    // the i-th row's current column.
    for (int i = 0; i < int(m_rows.size()) && i < m_installed.size(); ++i)
        m_rows[std::size_t(i)].current = m_installed[i];
}

void CUpdateCheckModel::ClearAnswer()
{
    m_records.clear();
    for (UpdateRow& r : m_rows) {
        r.online.clear();
        r.language.clear();
    }
}

bool CUpdateCheckModel::ApplyAnswer(const QByteArray& answer, bool& anyRecord, AnswerError* error)
{
    // Returns early when nothing was parsed, so the earlier records and columns stay as they were.
    // ClearAnswer is what empties them before a request.
    anyRecord = false;
    std::vector<CUpdData> records;
    if (!ParseAnswer(answer, records, error))
        return false;
    if (records.empty())
        return true;
    m_records = std::move(records);
    anyRecord = true;
    for (std::size_t i = 0; i < m_rows.size() && i < m_records.size(); ++i) {
        for (const CUpdData& r : m_records) {
            // The first record whose Product equals the row's key fills the online and language
            // columns.
            if (r.Product == m_rows[i].key) {
                SetItemText(int(i), 2, r.Version);
                SetItemText(int(i), 3, r.Language);
                break;
            }
        }
    }
    return true;
}

bool CUpdateCheckModel::SetItemText(int row, int column, const QString& text)
{
    // Only the value columns 1 to 3 can be set; the name in column 0 is fixed.
    if (row < 0 || row >= int(m_rows.size()) || column < 1 || column > 3)
        return false;
    UpdateRow& r = m_rows[std::size_t(row)];
    (column == 1 ? r.current : column == 2 ? r.online : r.language) = text;
    // Only a change of the online column reports newness.
    return column == 2 && IsNewer(row);
}

bool CUpdateCheckModel::IsNewer(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    const UpdateRow& r = m_rows[std::size_t(row)];
    if (r.current.isEmpty() || r.online.isEmpty())
        return false;
    return ParseVersion(r.online) >= 0.0 && CompareVersions(r.current, r.online) < 0;
}

bool CUpdateCheckModel::MarkDownloads(const std::vector<int>& selectedRows)
{
    // All marks are cleared first, so the result reflects only this selection.
    for (CUpdData& r : m_records)
        r.download = 0;
    bool marked = false;
    const std::size_t limit = std::min(m_rows.size(), m_records.size());
    for (std::size_t s = 0; s < selectedRows.size() && s < limit; ++s) {
        const int row = selectedRows[s];
        if (row < 0 || row >= int(limit))
            continue;
        const UpdateRow& r = m_rows[std::size_t(row)];
        const double online = ParseVersion(r.online);
        for (CUpdData& rec : m_records) {
            if (rec.Product != r.key)
                continue;
            const double offered = ParseVersion(rec.Version);
            // A record is marked only when its row shows a newer version and the record offers
            // exactly that version; records of the same product with other versions stay unmarked.
            if (online >= 0.0 && offered >= 0.0 && CompareVersions(r.current, r.online) < 0 &&
                CompareVersions(r.online, rec.Version) == 0) {
                rec.download = 1;
                marked = true;
            }
        }
    }
    return marked;
}

const CUpdData* CUpdateCheckModel::FirstDownload() const
{
    for (const CUpdData& r : m_records)
        if (r.download && !r.url.isEmpty() && SizeBlocks(r.Size) > 0)
            return &r;
    return nullptr;
}

long long SizeBlocks(const QString& size)
{
    // More than 2^31 blocks (2 TiB) is no file the service offers; such a
    // value would only overflow the byte bound.
    const QByteArray text = size.toLatin1();
    std::size_t used = 0;
    const long long blocks = kv::StrToLongC(text.constData(), 10, &used);
    // No leading digits, zero, or more than 2^31 - 1 blocks all give 0. For example, "abc" gives 0
    // and "3000000000" gives 0.
    if (used == 0 || blocks <= 0 || blocks > 0x7fffffffLL)
        return 0;
    return blocks;
}

} // namespace kv::update
