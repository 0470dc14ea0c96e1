/*
 * Shows a modal list of the known controller models as pictures and keeps the designation that the
 * user picks. A click, a double click and a change of selection each write m_selection, and OK is
 * enabled only while it is non-empty. A double click also accepts the dialog, queued so that the
 * list finishes handling the click first.
 */
#include "FileNewVantorDlg.h"

#include "ControllerModels.h"
#include "ImageDeviceData.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CFileNewVantorDlg::CFileNewVantorDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New vantor Parameter Document"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ModelList"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(128, 90));
    m_list->setGridSize(QSize(150, 120));
    m_list->setWordWrap(false);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setUniformItemSizes(true);
    for (const kv::resources::ControllerModel& model : kv::resources::ControllerModels()) {
        const CImageDeviceData entry(model.picture, model.designation, -1);
        auto* item = new QListWidgetItem(QString::fromLatin1(model.designation), m_list);
        // A picture that cannot be loaded leaves the model listed without one.
        if (!entry.IsEmpty())
            item->setIcon(QIcon(entry.GetBitmap()));
    }

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK stays off until a model is chosen.
    GetOkButton()->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_buttons);
    resize(640, 440);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnItemChanged(); });
    // A click sets the selection even when the selection does not change, as when the selected
    // item is clicked again.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_selection = item->text().toStdString();
        GetOkButton()->setEnabled(!m_selection.empty());
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_selection = item->text().toStdString();
        GetOkButton()->setEnabled(!m_selection.empty());
        // The accept is queued so that it runs after the list has handled the double click.
        QMetaObject::invokeMethod(this, [this] { accept(); }, Qt::QueuedConnection);
    });
}

QPushButton* CFileNewVantorDlg::GetOkButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

void CFileNewVantorDlg::OnItemChanged()
{
    // Deselecting by a click on empty space keeps the designation chosen last.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        m_selection = selected.front()->text().toStdString();
    GetOkButton()->setEnabled(!m_selection.empty());
}
