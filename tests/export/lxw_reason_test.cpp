#include "export/lxw_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace bordereau {
namespace {

TEST(LxwReason, IsFrenchForEveryLibraryCode) {
    for (int code = LXW_NO_ERROR + 1; code < LXW_MAX_ERRNO; ++code) {
        const auto error = static_cast<lxw_error>(code);
        SCOPED_TRACE(lxw_strerror(error));
        const std::string reason = lxw_reason(error, ENOSPC);
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find(lxw_strerror(error)), std::string::npos) << reason;
        EXPECT_EQ(reason.find("rror"), std::string::npos) << reason;
    }
}

TEST(LxwReason, FileErrorsGiveTheSystemCause) {
    EXPECT_EQ(lxw_reason(LXW_ERROR_ZIP_FILE_OPERATION, ENOSPC), "plus de place sur le disque");
    EXPECT_EQ(lxw_reason(LXW_ERROR_CREATING_XLSX_FILE, EACCES), "permission refusée");
    EXPECT_EQ(lxw_reason(LXW_ERROR_CREATING_TMPFILE, EMFILE),
              "fichier temporaire impossible à créer (trop de fichiers ouverts)");
}

TEST(SystemReason, NeverTheSystemsEnglishWords) {
    const struct {
        int error_number;
        std::string reason;
    } cases[] = {
        {ENOSPC, "plus de place sur le disque"},
        {EFBIG, "fichier trop grand"},
        {EDQUOT, "quota de disque dépassé"},
        {0, "erreur d'entrée-sortie sans cause donnée par le système"},
        {EINVAL, "opération impossible sur ce fichier"},
        {9999, "erreur système n° 9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::generic_category().message(c.error_number));
        EXPECT_EQ(system_reason(c.error_number), c.reason);
    }
}

} // namespace
} // namespace bordereau
