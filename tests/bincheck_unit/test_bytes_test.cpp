#include <gtest/gtest.h>

#include "bincheck.h"

TEST(TestBytes, DoublingKeepsEveryByteInOrder) {
  test_bytes bytes;
  ASSERT_EQ(test_bytes_allocate(&bytes), SUCCEEDED);
  EXPECT_EQ(bytes.capacity, 2048u);
  for (size_t i = 0; i < 5000; i++)
    ASSERT_EQ(test_bytes_add(&bytes, static_cast<unsigned char>(i * 7 + i / 256)), BYTES_ADDED) << i;
  EXPECT_EQ(bytes.capacity, 8192u);
  ASSERT_EQ(bytes.count, 5000u);
  for (size_t i = 0; i < 5000; i++)
    ASSERT_EQ(bytes.data[i], static_cast<unsigned char>(i * 7 + i / 256)) << i;
}

// Doubling is refused only from a capacity beyond the limit: the buffer still
// reaches the first capacity above it, and stays full after the refusal.
TEST(TestBytes, RefusesToDoubleFromBeyondTheLimit) {
  test_bytes bytes;
  ASSERT_EQ(test_bytes_allocate(&bytes), SUCCEEDED);
  const size_t limit = 4095;
  for (size_t i = 0; i < 4096; i++)
    ASSERT_EQ(test_bytes_add(&bytes, 1, limit), BYTES_ADDED) << i;
  EXPECT_EQ(bytes.capacity, 4096u);
  EXPECT_EQ(test_bytes_add(&bytes, 2, limit), BYTES_OVERFLOW);
  EXPECT_EQ(test_bytes_add(&bytes, 2, limit), BYTES_OVERFLOW);
  EXPECT_EQ(bytes.count, 4096u);
  EXPECT_EQ(bytes.capacity, 4096u);
  EXPECT_EQ(bytes.data[4095], 1);
}
