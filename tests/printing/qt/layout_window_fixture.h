#pragma once
// What the layout editor's and the layout wizard's window tests share: the example school read
// once per suite, the page metrics and the remembered layout name put back after each test, a
// file dialog played by choosing a file, and the text of a printed PDF.

#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QDialog>
#include <QFileDialog>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace layout_window_fixture {

inline std::filesystem::path Examples()
{
    return std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples";
}

inline std::string PdfText(const std::filesystem::path& pdf)
{
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}

// Plays the user in a file dialog: the file is chosen and confirmed.
inline std::function<int(void*)> ChooseFile(const std::filesystem::path& file)
{
    return [file](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
        return int(QDialog::Accepted);
    };
}

class LayoutWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<korva::tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(korva::ReadPlanFile(*plan, Examples() / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    void SetUp() override
    {
        saved = korva::printingServices().PageMetrics;
        savedName = korva::printingServices().CurrentLayoutFileName;
    }
    void TearDown() override
    {
        korva::printingServices().PageMetrics = saved;
        korva::printingServices().CurrentLayoutFileName = savedName;
    }

    static inline std::unique_ptr<korva::tdaten2> plan;
    korva::PageMetricsRecord saved;
    std::string savedName;
    testing_support::ScriptedDialogs dialogs;
    testing_support::TempDir dir;
};

} // namespace layout_window_fixture
