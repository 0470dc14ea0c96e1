/*
 * Runs the wizard's check page: it lists the model's products as rows, sends the check request
 * built from the model's query, and applies the answer to those rows. Start clears the earlier
 * answer and selection, then either reports the sheet's service error or sends the request.
 * SetStep turns each step into a progress position, a status text and a message. OnAnswer fills in
 * the online values and selects a newer row. Every selection change goes through MarkDownloads,
 * which enables Next and also decides validatePage.
 */
#include "ChkUpdPage.h"
#include "DownloadSafety.h"
#include "UiServices.h"
#include "UpdateText.h"
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace kv::update;
using namespace kv::resources;

namespace {

// "%s ..." of the string table with the application's title.
QString WithTitle(UINT id, const QString& title)
{
    QString text = UpdateText(id);
    // Every "%s" in the text is replaced, not only the first.
    text.replace(QLatin1String("%s"), title);
    return text;
}

} // namespace

CChkUpdPage::CChkUpdPage(CUpdateHost& host, QWidget* parent) : CInternetPage(host, parent)
{
    setTitle(UpdateText(IDS_UPD_CHECK_TITLE));
    setSubTitle(UpdateText(IDS_UPD_CHECK_SUBTITLE));

    // The answer's and the transfer's texts are shown as they are, never as markup.
    m_messageLine = new QLabel(this);
    m_messageLine->setTextFormat(Qt::PlainText);
    m_messageLine->setWordWrap(true);
    m_progress = new QProgressBar(this);
    // The bar has seven positions, 0 to 6; SetStep shows step n as n + 1, capped at 6.
    m_progress->setRange(0, 6);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    auto* stateLabel = new QLabel(tr("State:"), this);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setIconSize(QSize(16, 16));
    m_info = new QTextBrowser(this);
    m_info->setReadOnly(true);
    m_info->setVisible(false);
    // Allows five text lines, the frame on both sides and a small margin.
    m_info->setMaximumHeight(m_info->fontMetrics().lineSpacing() * 5 + 2 * m_info->frameWidth() + 8);
    m_link = new QLabel(this);
    // This is the only rich-text label; SetWebAddress HTML-escapes the address before it goes in.
    m_link->setTextFormat(Qt::RichText);
    connect(m_link, &QLabel::linkActivated, this, [](const QString& url) { kv::Ui().OpenUrl(url.toStdString()); });

    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(stateLabel);
    stateRow->addWidget(m_status, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_messageLine);
    layout->addWidget(m_progress);
    layout->addLayout(stateRow);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_info);
    layout->addWidget(m_link);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { MarkDownloads(); });
}

void CChkUpdPage::SetContext(const QString& info, bool hasDeviceList, const std::vector<UpdateDevice>& devices)
{
    SetInfoText(info);
    m_model.Clear();
    m_list->clear();
    // The info text is set either way; without a device list the page has no rows.
    if (!hasDeviceList)
        return;
    m_model.Fill(m_host.ProductName(), m_host.ProductVersion(), devices);
    FillList();
}

void CChkUpdPage::SetWebAddress(const QString& address)
{
    // Both the href and the shown text are escaped, so a quote or angle bracket in the address
    // cannot leave the attribute.
    m_link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
}

void CChkUpdPage::FillList()
{
    const QStringList headers = {tr("Product"), tr("Current"), tr("Online"), tr("Language")};
    m_list->clear();
    m_list->setColumnCount(int(headers.size()));
    m_list->setHeaderLabels(headers);
    const QFontMetrics metrics(m_list->header()->font());
    int total = 0;
    for (int c = 0; c < headers.size(); ++c) {
        // Example: a header 40 px wide gives a 110 px column; the first column gets 20 px more for
        // the icon.
        const int width = int(metrics.horizontalAdvance(headers[c]) * 2.75) + (c == 0 ? 20 : 0);
        m_list->setColumnWidth(c, width);
        total += width;
    }
    // Wide enough that every column shows without scrolling.
    m_list->setMinimumWidth(total + 2 * m_list->frameWidth() + 4);
    // Rows alternate, starting with the application's icon (or a computer icon when it has none)
    // and then a drive icon.
    const QIcon icons[] = {QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                               : QApplication::windowIcon(),
                           style()->standardIcon(QStyle::SP_DriveHDIcon)};
    int i = 0;
    for (const UpdateRow& row : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(m_list, QStringList{row.name, row.current, row.online, row.language});
        item->setIcon(0, icons[i++ % 2]);
    }
}

void CChkUpdPage::ShowRowValues()
{
    const auto& rows = m_model.Rows();
    // Items and model rows are matched by position, and the loop stops when either runs out.
    for (int i = 0; i < m_list->topLevelItemCount() && i < int(rows.size()); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        item->setText(1, rows[std::size_t(i)].current);
        item->setText(2, rows[std::size_t(i)].online);
        item->setText(3, rows[std::size_t(i)].language);
    }
}

std::vector<int> CChkUpdPage::SelectedRows() const
{
    std::vector<int> rows;
    // The item's top-level index is its position in the model's Rows.
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(item));
    return rows;
}

void CChkUpdPage::OnSetActive()
{
    SetProgressPos(0);
    SetWizardButtons(0);
    CInternetPage::OnSetActive();
}

void CChkUpdPage::Start()
{
    kv::Ui().BeginWaitCursor();
    // A new check starts from nothing: no record of an earlier answer is
    // matched by position again, and no row stays selected for it.
    m_list->clearSelection();
    m_model.ClearAnswer();
    ShowRowValues();
    if (CChkUpdSheet* sheet = Sheet()) {
        if (!sheet->Service().isValid())
            ReportError(sheet->ServiceError());
        else
            Request(RequestUrl(sheet->Service(), m_model.Query()));
    }
    kv::Ui().EndWaitCursor();
}

void CChkUpdPage::SetStep(int step, const QString& text)
{
    // A step outside 0 to 6 is ignored because it indexes UpdateStepTexts.
    if (step < 0 || step > 6)
        return;
    m_progress->setRange(0, 6);
    // Example: step 3 shows position 4 of 6, and steps 5 and 6 both fill the bar.
    m_progress->setValue(std::min(step + 1, 6));
    m_statusText = text.isEmpty() ? QString::fromLatin1(UpdateStepTexts[step]) : text;
    switch (step) {
    case 0:
        m_message = WithTitle(IDS_UPD_SEARCHING, AppTitle());
        break;
    case 5:
        // "Found" appears only when MarkDownloads returns true for the current selection; the same
        // call sets the Next button.
        m_message = MarkDownloads() ? WithTitle(IDS_UPD_FOUND, AppTitle()) : UpdateText(IDS_UPD_NONE);
        break;
    case 6:
        MessageBeep(MB_ICONHAND);
        m_message.clear();
        break;
    default:
        m_message.clear();
        break;
    }
    const QString& error = m_transfer.ErrorText();
    // The transfer's HTTP error text, when there is one, replaces the step's text.
    m_status->setText(error.isEmpty() ? m_statusText : error);
    m_messageLine->setText(m_message);
}

bool CChkUpdPage::OnAnswer(const QByteArray& answer)
{
    bool anyRecord = false;
    // A parse failure shows a message box and returns false without touching the rows; an answer
    // with no record also returns false.
    if (!m_model.ApplyAnswer(answer, anyRecord)) {
        AfxMessageBox(UpdateText(IDS_UPD_PARSE_ERROR).toStdString(), MB_OK | MB_ICONHAND);
        return false;
    }
    if (!anyRecord)
        return false;
    ShowRowValues();
    for (int i = 0; i < int(m_model.Rows().size()); ++i) {
        if (!m_model.IsNewer(i))
            continue;
        m_list->setFocus();
        // Focus moves to the list for each newer row, but only the first newer row is selected,
        // since later ones find a selection already made.
        if (m_list->selectedItems().isEmpty())
            m_list->topLevelItem(i)->setSelected(true);
    }
    SetStep(5);
    return true;
}

void CChkUpdPage::ReportError(const QString& message)
{
    // The message is cut to 512 characters and shown as the status of step 6.
    SetStep(6, message.left(512));
    MessageBeep(MB_ICONEXCLAMATION);
}

void CChkUpdPage::SetProgressPos(long long pos)
{
    m_progress->setValue(int(pos));
}

void CChkUpdPage::SetInfoText(const QString& text)
{
    m_info->setPlainText(text);
    m_info->setVisible(!text.isEmpty());
}

bool CChkUpdPage::validatePage()
{
    // The wizard goes on only when MarkDownloads returns true for the rows now selected.
    return MarkDownloads();
}

bool CChkUpdPage::MarkDownloads()
{
    const bool marked = m_model.MarkDownloads(SelectedRows());
    // kWizNext enables Next; 0 passes no button flag.
    SetWizardButtons(marked ? kWizNext : 0);
    return marked;
}

QString CChkUpdPage::StatusText() const
{
    // This is the shown text, so it is the transfer's error text whenever SetStep found one.
    return m_status->text();
}

QString CChkUpdPage::MessageLine() const
{
    return m_messageLine->text();
}
