/*
 * Two dialogs that edit a TDrawDocument. The "Akku Data" dialog copies one record into m_values
 * and shows four of its values in edit fields. The number edit and its up-down pick the record
 * through Show, and typing in a value edit marks the dialog changed. Apply and OK write the edits
 * back with Store; Set to All writes the temperature into every record; Revert reverts the
 * document and shows the record again. m_filling is set while Show fills the edits, so that
 * filling does not count as a user change. The "Info" dialog works on a byte copy of the pack
 * header and writes it back only on OK.
 */
#include "LegacyRecordDlgs.h"

#include "CNumber.h"
#include "FieldScan.h"
#include "LegacyDrawDocument.h"
#include "LegacyPresetDlgs.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace legacy {

namespace {

// Object names are "id" plus the resource id, so id 501 gives "id501".
QLineEdit* Edit(QWidget* parent, int id, int maxChars)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("id%1").arg(id));
    edit->setMaxLength(maxChars);
    return edit;
}

// With auto-default off, Enter does not go to the focused button and stays with the default OK
// button.
QPushButton* RecordButton(QWidget* parent, int id, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QStringLiteral("id%1").arg(id));
    b->setAutoDefault(false);
    return b;
}

int32_t NumberOf(const QLineEdit* edit)
{
    // The text is converted to Latin-1 and parsed by kv::StrToLongC, and the result is narrowed to
    // int32_t.
    return int32_t(kv::StrToLongC(edit->text().toLatin1().constData()));
}

// The zero-terminated text of a header field.
QString FieldText(const unsigned char* header, int offset, int size)
{
    // strnlen limits the length to size, so a field that fills its whole size without a terminator
    // gives at most size characters.
    const char* p = reinterpret_cast<const char*>(header + offset);
    return QString::fromLatin1(p, qsizetype(strnlen(p, std::size_t(size))));
}

void PutField(unsigned char* header, int offset, int size, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // The whole field is zeroed first and at most size-1 bytes are copied, so its last byte stays
    // 0. For example, with size 9 a 12-character text keeps its first 8 characters.
    std::memset(header + offset, 0, std::size_t(size));
    std::memcpy(header + offset, bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), std::size_t(size - 1)));
}

} // namespace

// ---- record edit ----------------------------------------------------------------------

TEditAkkuDatenDlg::TEditAkkuDatenDlg(TDrawDocument* document, QWidget* parent, int index)
    : QDialog(parent), m_doc(document), m_index(index)
{
    setObjectName(QStringLiteral("dialog5"));
    setWindowTitle(QStringLiteral("Akku Data"));
    auto* grid = new QGridLayout;
    // Resource ids of the five edit fields; index 0 is the record number edit.
    static const int Ids[5] = {501, 503, 504, 505, 506};
    static const char* const Labels[5] = {"Dataset Nr.:", "Time t :", "Voltage U :", "Current I :", "Temperature C :"};
    static const char* const Units[5] = {"", "Sec.", "mV", "mA", "Grad"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(Labels[i]), this), i, 0);
        m_edits[i] = Edit(this, Ids[i], 9);
        grid->addWidget(m_edits[i], i, 1);
        // Row 0 gets the up-down bound to the number edit, and the other rows get a unit label.
        if (i == 0) {
            m_upDown = new TUpDown(this, m_edits[0]);
            m_upDown->setObjectName(QStringLiteral("id502"));
            grid->addWidget(m_upDown, i, 2);
        } else {
            grid->addWidget(new QLabel(QString::fromLatin1(Units[i]), this), i, 2);
        }
    }
    m_setToAll = RecordButton(this, 508, "Set &to All");
    m_apply = RecordButton(this, 507, "&Apply");
    m_revert = RecordButton(this, 509, "&Revert");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("id1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("id2"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ok, cancel, m_apply, m_setToAll, m_revert})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { Store(); });
    connect(m_setToAll, &QPushButton::clicked, this, [this] { SetToAll(); });
    connect(m_revert, &QPushButton::clicked, this, [this] { Revert(); });
    // Typing a number shows that record. m_ready blocks this until a record has been shown once,
    // and m_filling blocks it while Show writes the text itself. NumberEdit tells Show not to
    // rewrite the edit being typed in.
    connect(m_edits[0], &QLineEdit::textChanged, this, [this] {
        if (m_ready && !m_filling)
            Show(NumberOf(m_edits[0]), Source::NumberEdit);
    });
    for (int i = 1; i < 5; ++i)
        connect(m_edits[i], &QLineEdit::textChanged, this, [this] {
            if (!m_filling) {
                m_changed = true;
                UpdateButtons();
            }
        });
    // The up-down writes its position into the number edit, which shows the record.
    Show(m_index, Source::Other);
}

void TEditAkkuDatenDlg::ShowRecord(int k)
{
    Show(k, Source::Other);
}

void TEditAkkuDatenDlg::Show(int k, Source source)
{
    // The index is kept even when no record exists, so UpdateButtons then disables Apply.
    m_index = k;
    // With no document or no record k, the edits keep their previous texts and only the index and
    // buttons change.
    const TAkkuDataRef record = m_doc ? m_doc->GetRecord(k) : nullptr;
    if (record) {
        // The whole record is kept, so Store can write back the values that have no edit field.
        std::memcpy(m_values, record->GetValues(), sizeof m_values);
        m_filling = true;
        if (source != Source::NumberEdit)
            m_edits[0]->setText(QString::number(k));
        // The range is 0 to count-1, and an empty document still gets 0..0.
        m_upDown->SetRange(0, std::max(0, m_doc->GetRecordCount() - 1));
        m_edits[1]->setText(QString::number(m_values[Rec::Time]));
        m_edits[2]->setText(QString::number(m_values[Rec::Voltage]));
        m_edits[3]->setText(QString::number(m_values[Rec::Current]));
        const int32_t t = m_values[Rec::Temperature];
        // A temperature below -273 shows as "--", which Collect reads back as NoValue.
        m_edits[4]->setText(t < -273 ? QStringLiteral("--") : QString::number(t));
        m_filling = false;
        m_changed = false;
        m_ready = true;
    }
    UpdateButtons();
}

void TEditAkkuDatenDlg::UpdateButtons()
{
    // Apply needs unsaved edits and an existing record. Revert needs a modified document.
    const bool exists = m_doc && m_doc->GetRecord(m_index);
    m_apply->setEnabled(m_changed && exists);
    m_revert->setEnabled(m_doc && m_doc->IsModified());
}

void TEditAkkuDatenDlg::Collect(int32_t values[4]) const
{
    for (int i = 0; i < 3; ++i)
        values[i] = NumberOf(m_edits[1 + i]);
    const QString t = m_edits[4]->text();
    // "--" or two spaces in the temperature field give NoValue. Any other text is parsed as a
    // number.
    values[3] = t == QLatin1String("--") || t == QLatin1String("  ") ? NoValue : NumberOf(m_edits[4]);
}

bool TEditAkkuDatenDlg::Store()
{
    // Returns false when there is no document or no record at m_index, and nothing is written.
    if (!m_doc || !m_doc->GetRecord(m_index))
        return false;
    int32_t collected[4];
    Collect(collected);
    int32_t values[Rec::Count];
    // The stored values are the base; only the first four entries are replaced by the collected
    // ones.
    std::memcpy(values, m_values, sizeof values);
    std::copy(collected, collected + 4, values);
    // The record is written with the length Rec::MinLength.
    m_doc->SetRecord(TAkkuData(values, Rec::MinLength), m_index);
    // An edited record is a change of the pack, whatever its file.
    m_doc->SetModifiedFlag(TRUE);
    // The written values become the new base of later Stores.
    std::memcpy(m_values, values, sizeof values);
    m_changed = false;
    UpdateButtons();
    return true;
}

void TEditAkkuDatenDlg::SetToAll()
{
    if (!m_doc)
        return;
    int32_t collected[4];
    // Only collected[3], the temperature, is used below; the other edits are ignored.
    Collect(collected);
    const int count = m_doc->GetRecordCount();
    for (int i = 0; i < count; ++i) {
        const TAkkuDataRef record = m_doc->GetRecord(i);
        if (!record)
            continue;
        int32_t values[Rec::Count];
        std::memcpy(values, record->GetValues(), sizeof values);
        values[Rec::Temperature] = collected[3];
        // Each record keeps its length: a record with cells keeps them.
        m_doc->SetRecord(TAkkuData(values, std::max<int32_t>(Rec::MinLength, record->GetLength())), i);
    }
    // An empty document is not marked modified.
    if (count > 0)
        m_doc->SetModifiedFlag(TRUE);
    // Showing the record again refreshes the edits from the changed record and resets m_changed.
    Show(m_index, Source::Other);
}

void TEditAkkuDatenDlg::Revert()
{
    if (!m_doc || !m_doc->IsModified())
        return;
    m_doc->Revert(false);
    // Shows the current index from the reverted data. If that record no longer exists, the edits
    // keep their texts.
    Show(m_index, Source::Other);
}

void TEditAkkuDatenDlg::accept()
{
    // The result of Store is not checked, so OK closes the dialog even when no record was written.
    Store();
    QDialog::accept();
}

// ---- recording info -------------------------------------------------------------------

TCrvInfoDlg::TCrvInfoDlg(TDrawDocument* document, QWidget* parent) : QDialog(parent), m_doc(document)
{
    setObjectName(QStringLiteral("dialog4"));
    setWindowTitle(QStringLiteral("Info"));
    auto* grid = new QGridLayout;
    // The maximum lengths of the date, time and two comment edits.
    m_edits[0] = Edit(this, 404, 11);
    m_edits[1] = Edit(this, 406, 19);
    m_edits[2] = Edit(this, 407, 125);
    m_edits[3] = Edit(this, 408, 125);
    // Placeholder texts, which stay in place when there is no header.
    m_edits[0]->setText(QStringLiteral("00.00.00"));
    m_edits[1]->setText(QStringLiteral("00:00"));
    static const char* const Labels[4] = {"Date:", "Time:", "Text 1:", "Text 2:"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(Labels[i]), this), i, 0);
        grid->addWidget(m_edits[i], i, 1);
    }
    m_edits[2]->setMinimumWidth(380);
    auto* copy = RecordButton(this, 301, "Copy");
    auto* insert = RecordButton(this, 302, "Insert");
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("id1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("id2"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {copy, insert})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { Copy(); });
    connect(insert, &QPushButton::clicked, this, [this] { Insert(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus on either comment edit is tracked in eventFilter, so Copy and Insert know which line
    // to use.
    m_edits[2]->installEventFilter(this);
    m_edits[3]->installEventFilter(this);

    if (TAkkuDataHd* header = m_doc ? m_doc->GetHeader() : nullptr) {
        // The header bytes are copied into m_header, and the four fields are read from their
        // offsets in that copy.
        header->CopyHeaderOut(m_header);
        m_edits[0]->setText(FieldText(m_header, PackFileHeader::OffDate, PackFileHeader::DateSize));
        m_edits[1]->setText(FieldText(m_header, PackFileHeader::OffTime, PackFileHeader::TimeSize));
        m_edits[2]->setText(FieldText(m_header, PackFileHeader::OffText1, PackFileHeader::TextSize));
        m_edits[3]->setText(FieldText(m_header, PackFileHeader::OffText2, PackFileHeader::TextSize));
    }
}

bool TCrvInfoDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        m_active = watched == m_edits[3] ? 2 : 1;
    return QDialog::eventFilter(watched, event);
}

void TCrvInfoDlg::Copy()
{
    // m_active 1 or 2 picks m_edits[2] or m_edits[3]. Nothing is copied when there is no
    // selection.
    QLineEdit* line = m_edits[1 + m_active];
    if (line->hasSelectedText())
        QApplication::clipboard()->setText(line->selectedText());
}

void TCrvInfoDlg::Insert()
{
    // QLineEdit::insert replaces any selected text with the clipboard text.
    m_edits[1 + m_active]->insert(QApplication::clipboard()->text());
}

void TCrvInfoDlg::accept()
{
    if (m_doc) {
        if (TAkkuDataHd* header = m_doc->GetHeader()) {
            // A fresh copy of the header is taken, only its date and time bytes are patched, and
            // it is copied back in. The comment texts go through their setters afterwards.
            header->CopyHeaderOut(m_header);
            PutField(m_header, PackFileHeader::OffDate, PackFileHeader::DateSize, m_edits[0]->text());
            PutField(m_header, PackFileHeader::OffTime, PackFileHeader::TimeSize, m_edits[1]->text());
            header->CopyHeaderIn(m_header);
            header->SetTopText(m_edits[2]->text().toLatin1().toStdString());
            header->SetBottomText(m_edits[3]->text().toLatin1().toStdString());
            header->SetRecordLength(m_doc->GetRecordLength());
            // The new texts belong to the pack file: they ask to be saved.
            m_doc->SetModifiedFlag(TRUE);
            m_doc->HeaderChanged(0);
        }
    }
    QDialog::accept();
}

void TCrvInfoDlg::closeEvent(QCloseEvent* event)
{
    // The system menu's Close hides the dialog; the graph view keeps it.
    event->ignore();
    // Ignoring the close and hiding keeps the dialog object alive, so it can be shown again.
    hide();
}

} // namespace legacy
