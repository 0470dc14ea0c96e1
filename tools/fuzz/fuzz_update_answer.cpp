// The update service's answer as the first wizard page takes it: the XML is
// parsed into records, the rows of the program and a device get their online
// versions, the newer ones are marked, and the first download's address,
// file name and size go through the checks a download passes.
#include "FuzzSupport.h"

#include "DownloadSafety.h"
#include "UpdateCheckModel.h"
#include "UpdateInstall.h"
#include "UpdateVersion.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    const QByteArray answer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    kv::update::CUpdateCheckModel model;
    kv::update::UpdateDevice device;
    device.typeText = "vantor-m-36.120";
    device.shortTypeText = "vantor-m";
    device.versionText = "2.00";
    device.identified = true;
    model.Fill("Corvane", "1.0.0.0", {device});
    model.ClearAnswer();
    bool anyRecord = false;
    kv::update::AnswerError error;
    if (!model.ApplyAnswer(answer, anyRecord, &error))
        return 0;

    const int rows = static_cast<int>(model.Rows().size());
    std::vector<int> all;
    for (int r = 0; r < rows; ++r) {
        (void)model.IsNewer(r);
        all.push_back(r);
    }
    model.MarkDownloads(all);

    QUrl service;
    kv::update::ParseServiceUrl("https://updates.korvath.example", service);
    for (const CUpdData& record : model.Records()) {
        (void)kv::update::SizeBlocks(record.Size);
        (void)kv::update::CompareVersions(record.Version, "1.0.0.0");
        const QUrl url(record.url);
        (void)kv::update::CheckDownloadUrl(service, url);
        QString name;
        if (kv::update::DownloadFileName(url, name)) {
            kvfuzz::Check(!name.contains('/') && !name.contains('\\') && name != "." && name != "..",
                          "a download name that is no plain file name");
            (void)kv::update::ClassifyDownload(name);
        }
    }
    if (const CUpdData* first = model.FirstDownload()) {
        kvfuzz::Check(!first->url.isEmpty(), "a download without an address");
        const long long blocks = kv::update::SizeBlocks(first->Size);
        kvfuzz::Check(blocks > 0, "a download without a size");
        (void)kv::update::ReadCountFits(blocks, blocks * 1024);
    }
    return 0;
}
