#pragma once
// The form views of the firmware container documents. A view lists the
// container's parts, shows whether a device of its line is attached and what
// it reports (name, serial number, versions, a picture), and starts the
// firmware update: it copies the container into the main frame's firmware
// engine, sets the boot target and the path, and the engine's conversation
// does the rest. Opening a container starts the update when it can; the
// "Start Update" tool button (Corvane), the form's button (Tessarin) and the
// context menu start it again later. WM_DEVICE_VIEW_REFRESH refreshes the
// device fields.
#include "DocView.h"
#include "MainTimer.h"

#include <QPointer>

#include <string>
#include <vector>

class CDeviceBase;
class CMainFirmUpd;
class CZelmarkDoc;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QTreeWidget;
class QWidget;

class CZelmarkFormView : public CView, public CMainTimer
{
public:
    // Command and control ids of the forms.
    static constexpr UINT ID_START_UPDATE = 32923;
    enum ControlId : int {
        IDC_FILE_GROUP = 1080, IDC_CONTENT = 1066, IDC_VERSION_LABEL = 1081, IDC_VERSION = 1082,
        IDC_LENGTH_LABEL = 1083, IDC_LENGTH = 1084, IDC_DEVICE_GROUP = 1076, IDC_NAME = 1085,
        IDC_SERIAL = 1086, IDC_SOFTWARE = 1087, IDC_DISPLAY_HARDWARE = 1088, IDC_DISPLAY_SOFTWARE = 1089,
        IDC_PICTURE = 1092, IDC_START_DISPLAY = 1091, IDC_START = 1090, IDC_TOOLBAR = 173
    };

    CZelmarkFormView();
    ~CZelmarkFormView() override;

    void OnInitialUpdate() override;
    // The device refresh (the timer part's tick), also on WM_TIMER.
    void OnTick() override;
    void OnTimer(UINT_PTR) override { OnTick(); }

    BOOL StartUpdate(int display);
    BOOL IsUpdatePossible();
    virtual BOOL HandOverImage();
    virtual int GetTargetId(int display) const;
    void FillContentList();
    void OnStartUpdate() { StartUpdate(0); }
    void OnStartDisplayUpdate() { StartUpdate(1); }
    void OnUpdateStartUpdate(CCmdUI* cmdUI);
    // The context menu (menu 188, "Firmware-Update" with "&Start Update"),
    // shown at a point of the view; (-1, -1) asks for it from the keyboard.
    void OnContextMenu(int x, int y);
    QMenu* BuildContextMenu();

    // For the frame, the tool bar and the tests.
    QWidget* Control(int id) const;
    std::string ControlText(int id) const;
    bool IsControlVisible(int id) const;
    QToolBar* GetToolBar() const { return m_toolBar; }
    QAction* GetStartAction() const { return m_startAction; }
    // The tool bar's command state from the view's own update handler.
    void UpdateToolBar();
    void OnSize(int width, int height);

    BOOL DestroyWindow() override;

protected:
    enum class Dialog { Zelmark191, Controller205, Charger224 };
    enum class NameFrom { PartName, FullTypeText };
    struct Picture
    {
        std::string text;
        unsigned bitmapId;
    };
    struct Spec
    {
        Dialog dialog;
        int deviceKind;         // the frame's device object (target id of its line)
        const char* title;      // group 1076
        NameFrom name;
        bool chargerLookup;     // the charger part lookup, else the controller's
        int mainTarget;
        int displayTarget;
        std::vector<Picture> pictures;
    };
    explicit CZelmarkFormView(Spec spec);

    CZelmarkDoc* GetZelmarkDoc() const;
    // The device object of the view's line in the frame's engine.
    CDeviceBase* GetDeviceObject(CMainFirmUpd& engine) const;
    int LookUpPart(CMainFirmUpd& engine, const CDeviceBase* device) const;
    void SetText(int id, const std::string& text);

    Spec m_spec;

private:
    void BuildForm();
    void CreateToolBar();
    void LayoutToolBar();
    void ShowPicture(const std::string& name);

    class Form;
    QPointer<Form> m_form;
    QToolBar* m_toolBar = nullptr;
    QAction* m_startAction = nullptr;
    QTreeWidget* m_content = nullptr;
    std::vector<std::pair<int, QWidget*>> m_controls;
    bool m_sized = false;
};

class CZelmark2FormView : public CZelmarkFormView
{
public:
    CZelmark2FormView();

protected:
    explicit CZelmark2FormView(Spec spec) : CZelmarkFormView(std::move(spec)) {}
};

class CDovrinak3FormView : public CZelmark2FormView
{
public:
    CDovrinak3FormView();
};

class CVantorValFormView : public CZelmarkFormView
{
public:
    CVantorValFormView();

protected:
    explicit CVantorValFormView(Spec spec) : CZelmarkFormView(std::move(spec)) {}
};

class CVantorMFormView : public CVantorValFormView
{
public:
    CVantorMFormView();
};

class CVantorLFormView : public CVantorValFormView
{
public:
    CVantorLFormView();
};

class CVantorXLFormView : public CVantorValFormView
{
public:
    CVantorXLFormView();
};

class CVantorXXLFormView : public CVantorValFormView
{
public:
    CVantorXXLFormView();
};
