#pragma once
// The view of a parameter document: the parameter page in an embedded sheet
// without caption. Binding (WM_VANTOR_BIND) clears the main frame's image,
// binds the page to the frame's identification, image and time base and
// sets the page up with the document.
#include "DocView.h"

#include <QPointer>

#include "VantorPage.h"

class CVantorArchive;
class CVantorSheet;

class CVantorSoftView : public CView
{
public:
    CVantorSoftView();
    ~CVantorSoftView() override;

    virtual void SerializeControls(CVantorArchive& archive);
    LRESULT OnBind();

    CVantorPage* GetPage() const { return m_page; }
    CVantorSheet* GetSheet() const { return m_sheet; }

private:
    QPointer<QWidget> m_form;
    QPointer<CVantorPage> m_page;
    CVantorSheet* m_sheet = nullptr;
};
