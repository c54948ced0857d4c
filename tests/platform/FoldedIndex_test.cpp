/*
 * Checks the case-folding comparison and hash that a folded-name index depends on, then drives
 * TFoldedIndex<int> through random adds, removals and look-ups and compares it with a std::map
 * keyed by AnsiFoldCase of each name. Every index call is passed a callback that maps a stored
 * value back to the name it was added under. The test therefore keeps each added name in a vector
 * indexed by value.
 */
#include "platform/FoldedIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

using namespace xo;

TEST(FoldedIndex, NamesMatchExactlyWhenTheirCaseFoldedFormsMatch) {
    struct Case {
        std::string a, b;
    };
    // Each pair must compare equal and hash alike. The sharp s folds to a double s, so strings of
    // different lengths can still match.
    const Case same[] = {{"Caption", "CAPTION"}, {"Straße", "STRASSE"}, {"Ärger", "äRGER"},
                         {"", ""},               {"a.b", "A.B"},       {"\xff\xfe", "\xff\xfe"}};
    for (const Case& c : same) {
        EXPECT_TRUE(SameFolded(c.a, c.b)) << c.a << " / " << c.b;
        EXPECT_EQ(FoldedHash(c.a), FoldedHash(c.b)) << c.a << " / " << c.b;
    }
    // Only inequality is checked here, not the hashes. A prefix, one changed letter, a dropped
    // umlaut, and empty against non-empty must all differ.
    const Case different[] = {{"Caption", "Captio"}, {"Hint", "Hunt"}, {"Ärger", "Arger"},
                              {"a", ""}};
    for (const Case& c : different) {
        EXPECT_FALSE(SameFolded(c.a, c.b)) << c.a << " / " << c.b;
    }
}

// Random adds, removals and look-ups over a small alphabet of names (so that they collide, are
// removed and come back), checked against a map keyed by the case-folded name.
TEST(FoldedIndex, BehavesLikeAMapOfFoldedNamesThroughGrowthAndRemovals) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        // Even indexes give "ItemN" and odd ones "ITEMN". Each of the 150 numbers therefore
        // appears under two spellings that fold alike.
        names.push_back((i % 2 == 0 ? "Item" : "ITEM") + std::to_string(i / 2));
    }
    names.insert(names.end(), {"Straße", "STRASSE", "Ärger", "ärger"});

    TFoldedIndex<int> index;
    std::map<std::string, int> model; // folded name -> value
    std::vector<std::string> stored;  // value -> the name it was added under
    // A value is a position in stored. It always names the spelling it was added under, which may
    // differ from the spelling being looked up.
    auto nameAt = [&](int value) { return std::string_view(stored[static_cast<size_t>(value)]); };

    // The fixed seed makes every run take the same steps.
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        const std::string& name = names[random() % names.size()];
        const std::string key = AnsiFoldCase(name);
        switch (random() % 3) {
        case 0: {
            stored.push_back(name);
            const int value = static_cast<int>(stored.size()) - 1;
            index.Add(name, value, nameAt);
            // emplace leaves an existing key untouched. This mirrors what the index is expected to
            // do with a second value under a folded name it already holds.
            model.emplace(key, value); // the first one stays
            break;
        }
        case 1:
            if (auto it = model.find(key); it != model.end()) {
                index.Remove(name, it->second + 1, nameAt); // not what it holds: kept
                index.Remove(name, it->second, nameAt);
                model.erase(it);
            }
            break;
        default:
            break;
        }
        // Every step, including the third case that changes nothing, checks that presence and
        // value agree with the model for the name just picked, in whichever spelling was picked.
        const int* found = index.Find(name, nameAt);
        auto it = model.find(key);
        ASSERT_EQ(found != nullptr, it != model.end()) << "step " << step << ": " << name;
        if (found != nullptr) {
            ASSERT_EQ(*found, it->second) << "step " << step << ": " << name;
        }
    }

    // After Clear, a name that the random steps may have added must no longer be found.
    index.Clear(10);
    EXPECT_EQ(index.Find("Item1", nameAt), nullptr);
}
