/*
 * Builds the view of a parameter document as a form without margins. The form holds an embedded
 * sheet carrying one page, which the view creates. The bind message resets the main image and
 * binds the page to the main engine's identification, image and time base, then sets it up with
 * the document. Reads and writes of the page's lines pass straight through to the page.
 */
#include "VantorSoftView.h"

#include "DeviceIdent.h"
#include "EngineParameterImage.h"
#include "MainFirmUpd.h"
#include "VantorArchive.h"
#include "VantorBinData.h"
#include "VantorCmt.h"
#include "VantorPage.h"
#include "VantorSheet.h"

#include <QVBoxLayout>

CVantorSoftView::CVantorSoftView()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("VantorSoftView"));
    m_form = form;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new CVantorPage;
    // The page is added before CreateEmbedded, because the sheet takes pages only before its
    // window exists.
    m_sheet = new CVantorSheet;
    m_sheet->AddPage(m_page);
    m_sheet->CreateEmbedded(form);
    layout->addWidget(m_sheet->GetWidget());
    SetWidget(form);

    OnMessage(WM_VANTOR_BIND, [this](WPARAM, LPARAM) { return OnBind(); });
    OnUpdateCommandId(ID_WINDOW_NEW, [](CCmdUI* ui) { ui->Enable(FALSE); });
}

CVantorSoftView::~CVantorSoftView()
{
    if (m_page)
        m_page->OnDestroyWindow();
    delete m_sheet;
    // The MDI child's window may have taken the form down already.
    if (m_form.isNull())
        SetWidget(nullptr);
}

LRESULT CVantorSoftView::OnBind()
{
    CMainVantor* engine = VantorMainEngine();
    CVantorBinData* image = VantorMainImage();
    // Without the main engine, its image or a live page, binding does nothing; the message returns
    // 0 either way.
    if (!engine || !image || !m_page)
        return 0;
    // The image is reset before the page is bound, so Setup works on a cleared image.
    image->ResetForModel();
    m_page->Bind(&engine->GetDeviceIdent(), image, &engine->GetParsers().timebase);
    m_page->Setup(GetDocument());
    return 0;
}

void CVantorSoftView::SerializeControls(CVantorArchive& archive)
{
    if (m_page)
        m_page->SerializeControls(archive);
}
