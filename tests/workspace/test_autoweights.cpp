// Automatic rubric weights by remedy count and model.
#include <gtest/gtest.h>

#include "workspace/evaluation/compensation.h"

using galv::AutoWeight;

namespace {

TEST(AutoWeight, Table) {
    const int counts[] = {1, 5, 10, 20, 50, 100, 200, 500, 1000};
    struct Row {
        int model;
        int weights[9];
    };
    // Each column of weights belongs to the count at the same position: in the row for model 5, k
    // = 4 means 50 remedies and weight 7.
    const Row rows[] = {
        {0, {50, 46, 42, 35, 23, 13, 7, 3, 2}},
        {1, {40, 37, 34, 29, 20, 12, 7, 3, 2}},
        {5, {10, 10, 9, 9, 7, 6, 4, 2, 2}},
    };
    for (const Row& r : rows)
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(AutoWeight(counts[k], r.model), r.weights[k]) << "model " << r.model << " n " << counts[k];
}

TEST(AutoWeight, OneRemedyRubricPerModel) {
    // The position in this list is the model number, so model 2 gives 30 for a single remedy.
    const int expected[] = {50, 40, 30, 20, 15, 10};
    for (int model = 0; model <= 5; ++model) EXPECT_EQ(AutoWeight(1, model), expected[model]) << model;
}

TEST(AutoWeight, OutOfRange) {
    EXPECT_EQ(AutoWeight(0, 1), 0);
    EXPECT_EQ(AutoWeight(-3, 1), 0);
    // Models run from 0 to 5. One step outside either end gives 0 at small and large counts alike.
    for (int n : {1, 10, 1000}) {
        EXPECT_EQ(AutoWeight(n, 6), 0);
        EXPECT_EQ(AutoWeight(n, -1), 0);
    }
    // The weight never falls below 1 for the largest rubrics.
    EXPECT_EQ(AutoWeight(2147483647, 0), 1);
}

}  // namespace
