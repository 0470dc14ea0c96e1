/*
 * Provides a graph-view test fixture. SetUp swaps in recording services and installs the legacy
 * diagram. MakePack builds a 7-cell pack document from synthetic records, and Show, which needs
 * MakePack first because it uses doc, attaches and renders a RecordingView. TearDown undoes these
 * steps in reverse order.
 */
#include "PackViewFixture.h"

namespace legacytest {

using namespace legacy;

void PackViewFixture::SetUp()
{
    LegacyTest::SetUp();
    // The services in force before are kept so that TearDown can put them back.
    previousServices = SetGraphViewServices(&services);
    InstallLegacyDiagram();
    // Voltage, current and the cell voltages are ticked for pack 1.
    CurrentCurveSelections[0].checks[7] = 1;
}

void PackViewFixture::TearDown()
{
    // The view is released first, while the document it was added to still exists.
    view.reset();
    doc.reset();
    RemoveLegacyDiagram();
    SetGraphViewServices(previousServices);
    LegacyTest::TearDown();
}

TAkkuData PackViewFixture::Record(int t, int voltage, int current)
{
    int32_t values[Rec::Count];
    for (int32_t& v : values)
        v = NoValue;
    values[Rec::Time] = t;
    values[Rec::Voltage] = voltage;
    values[Rec::Current] = current;
    values[Rec::Temperature] = 25;
    for (int k = 0; k < 7; ++k)
        values[Rec::CellSlot(k)] = 3600 + t / 6 + 20 * k;
    return TAkkuData(values, 48);
}

void PackViewFixture::MakePack(int records)
{
    doc = std::make_unique<TDrawDocument>();
    doc->m_bAutoDelete = false;
    doc->SetPathName("fixture.ak1", FALSE);
    ASSERT_TRUE(doc->Open(std::string()));
    TAkkuDataHd* header = doc->GetHeader();
    header->SetTopText("Pack 1: LiPo 7 cells 5000 mAh, charge 5.0 A");
    header->SetBottomText("Balancer on, cells C1 to C7");
    header->SetRecordLength(48);
    for (int k = 0; k < records; ++k)
        doc->AddRecord(Record(60 + 60 * k, 25200 + 60 * k, 5000 - 40 * k));
}

void PackViewFixture::Show(int width, int height)
{
    view = std::make_unique<RecordingView>();
    doc->AddView(view.get());
    view->Widget()->resize(width, height);
    view->OnInitialUpdate();
    view->Render();
}

} // namespace legacytest
