#pragma once
// Makes one step of the file writes fail while it is installed: the n-th step (1-based,
// creating and renaming counted together), or every step with failAt 0. A failed creation
// writes half of the data first, as a full disk would.

#include "platform/files.h"

#include <cerrno>
#include <functional>
#include <string>

namespace testing_support {

class FailingFileSteps : public platform::FileSteps {
public:
    explicit FailingFileSteps(int failAt, std::string createCause = "Kein Platz mehr",
                              std::string replaceCause = "Zugriff verweigert")
        : m_failAt(failAt), m_createCause(std::move(createCause)), m_replaceCause(std::move(replaceCause))
    {
        m_previous = platform::setFileStepsForTests(this);
    }
    ~FailingFileSteps() override { platform::setFileStepsForTests(m_previous); }
    FailingFileSteps(const FailingFileSteps&) = delete;
    FailingFileSteps& operator=(const FailingFileSteps&) = delete;

    platform::FileResult createFile(const std::filesystem::path& path, std::string_view data,
                                    unsigned permissions) override
    {
        if (fails()) {
            FileSteps::createFile(path, data.substr(0, data.size() / 2), permissions);
            return platform::FileResult::failure(m_createCause);
        }
        return FileSteps::createFile(path, data, permissions);
    }
    platform::FileResult replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        if (fails())
            return platform::FileResult::failure(m_replaceCause);
        return FileSteps::replaceFile(from, to);
    }
    int steps() const { return m_step; }

private:
    bool fails() { return ++m_step == m_failAt || m_failAt == 0; }

    int m_failAt;
    std::string m_createCause, m_replaceCause;
    int m_step = 0;
    platform::FileSteps* m_previous = nullptr;
};

// A disk that is full for the files `full` names while it says so: creating one of them (or the
// temporary file of its atomic write, "<name>.<hex>.tmp") fails with `err`, leaving nothing.
class FullDiskSteps : public platform::FileSteps {
public:
    explicit FullDiskSteps(std::function<bool(const std::string& fileName)> full, int err = ENOSPC)
        : m_full(std::move(full)), m_err(err)
    {
        m_previous = platform::setFileStepsForTests(this);
    }
    ~FullDiskSteps() override { platform::setFileStepsForTests(m_previous); }
    FullDiskSteps(const FullDiskSteps&) = delete;
    FullDiskSteps& operator=(const FullDiskSteps&) = delete;

    platform::FileResult createFile(const std::filesystem::path& path, std::string_view data,
                                    unsigned permissions) override
    {
        if (m_full(path.filename().string())) {
            ++m_refused;
            return platform::FileResult::failure(m_err);
        }
        return FileSteps::createFile(path, data, permissions);
    }
    int refused() const { return m_refused; }

private:
    std::function<bool(const std::string&)> m_full;
    int m_err;
    int m_refused = 0;
    platform::FileSteps* m_previous = nullptr;
};

} // namespace testing_support
