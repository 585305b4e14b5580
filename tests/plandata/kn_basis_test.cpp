/*
 * Checks upper-casing of single-byte German text: umlauts change, while \xDF, digits and empty
 * input stay.
 */
#include "plandata/kn_basis.h"

#include <gtest/gtest.h>

TEST(UpperCaseGerman, UpperCasesLettersAndUmlautsButNotSharpS)
{
    EXPECT_EQ(korva::UpperCaseGerman("m\xFCller \xE4\xF6\xFC\xDF 5a"), "M\xDCLLER \xC4\xD6\xDC\xDF 5A");
    EXPECT_EQ(korva::UpperCaseGerman(""), "");
}
