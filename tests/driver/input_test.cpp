// The one reader of command input: tokens, lines and the blank test on
// command files, and standard input read so that a poller sees every
// character waiting, whether the system or the program holds it.
#include "common/input.h"

#include <string>

#include "driver/support.h"

namespace {

TEST(ReadToken, SkipsWhiteSpaceAndLeavesTheDelimiter) {
  CommandInput file("  \t\r\n first second\nthird");
  char token[TOKEN_SIZE];
  EXPECT_EQ(ReadInputToken(token, sizeof token), 5);
  EXPECT_STREQ(token, "first");
  // The blank after the token is still there for a blank test.
  EXPECT_EQ(ReadInputChar(), ' ');
  EXPECT_EQ(ReadInputToken(token, sizeof token), 6);
  EXPECT_STREQ(token, "second");
  EXPECT_EQ(ReadInputToken(token, sizeof token), 5);
  EXPECT_STREQ(token, "third");
  EXPECT_EQ(ReadInputToken(token, sizeof token), -1);
  EXPECT_STREQ(token, "");
}

TEST(ReadToken, CutsAnOverlongTokenAndDropsItsRest) {
  std::string word(300, 'x');
  CommandInput file(word + " next");
  char token[TOKEN_SIZE];
  EXPECT_EQ(ReadInputToken(token, sizeof token), TOKEN_SIZE - 1);
  EXPECT_EQ(std::string(token), std::string(TOKEN_SIZE - 1, 'x'));
  EXPECT_EQ(ReadInputToken(token, sizeof token), 4);
  EXPECT_STREQ(token, "next");
}

TEST(ReadLine, ReadsTheRestOfTheLineWithoutItsEnd) {
  std::string longline(500, 'y');
  CommandInput file(" rest of line\r\n" + longline + "\nlast");
  char line[80];
  EXPECT_EQ(ReadInputLine(line, sizeof line), 13);
  EXPECT_STREQ(line, " rest of line");
  // A long line is cut; its rest does not turn into the next line.
  EXPECT_EQ(ReadInputLine(line, sizeof line), 79);
  EXPECT_EQ(ReadInputLine(line, sizeof line), 4);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(ReadInputLine(line, sizeof line), -1);
}

TEST(BlankTest, AnArgumentFollowsOnlyAfterABlankOnTheSameLine) {
  struct Case {
    const char* text;
    int argument;
    const char* rest;
  } cases[] = {
      {" topic\n", 1, "topic\n"},
      {"\ttopic\n", 1, "topic\n"},
      {"\nnext\n", 0, "next\n"},
      {"\r\nnext\n", 0, "\nnext\n"},
      // Blanks that only trail the line are no argument.
      {"   \nnext\n", 0, "next\n"},
      {"  \r\nnext\n", 0, "next\n"},
      {"", 0, ""},
      {"   ", 0, ""},
  };
  for (const Case& c : cases) {
    CommandInput file(c.text);
    EXPECT_EQ(InputBlankTest(), c.argument) << '"' << c.text << '"';
    EXPECT_EQ(file.Rest(), c.rest) << '"' << c.text << '"';
  }
}

// A front end that sends several lines at once: after the first token the
// rest sits in the program's own buffer, where the system's count no longer
// sees it, and must still be reported.
TEST(InputPending, CountsWhatTheProgramHoldsAndWhatTheSystemHolds) {
  StdinPipe keyboard;
  EXPECT_EQ(InputPending(), 0);
  keyboard.Write("sd 3\nsd 4\n");
  EXPECT_GT(InputPending(), 0);
  char token[TOKEN_SIZE];
  ASSERT_EQ(ReadToken(stdin, token, sizeof token), 2);
  EXPECT_STREQ(token, "sd");
  ASSERT_EQ(ReadToken(stdin, token, sizeof token), 1);
  EXPECT_STREQ(token, "3");
  // "\nsd 4\n" is buffered by now.
  EXPECT_EQ(InputPending(), 5);
  ASSERT_EQ(ReadToken(stdin, token, sizeof token), 2);
  ASSERT_EQ(ReadToken(stdin, token, sizeof token), 1);
  EXPECT_STREQ(token, "4");
  // Only a line end is left: nothing anybody waits for, and no reason to
  // block a poller.
  EXPECT_EQ(InputPending(), 0);
  keyboard.Write("   \n\n");
  EXPECT_EQ(InputPending(), 0);
  keyboard.Write("go\n");
  EXPECT_EQ(InputPending(), 3);
  ASSERT_EQ(ReadToken(stdin, token, sizeof token), 2);
  EXPECT_STREQ(token, "go");
  EXPECT_EQ(InputAtEnd(), 0);
}

TEST(InputPending, NoticesTheEndOfStandardInput) {
  StdinPipe keyboard;
  keyboard.Write("quit");
  keyboard.Close();
  EXPECT_EQ(InputPending(), 4);
  EXPECT_EQ(InputAtEnd(), 0);
  char token[TOKEN_SIZE];
  ASSERT_EQ(ReadToken(stdin, token, sizeof token), 4);
  EXPECT_EQ(InputPending(), 0);
  EXPECT_EQ(InputAtEnd(), 1);
  // The end stays the end: readers get it at once instead of waiting.
  EXPECT_EQ(ReadToken(stdin, token, sizeof token), -1);
  EXPECT_EQ(ReadChar(stdin), EOF);
  EXPECT_EQ(ReadLine(stdin, token, sizeof token), -1);
  EXPECT_EQ(BlankTest(stdin), 0);
}

TEST(InputPending, MoreThanTheBufferHoldsIsReadInTurns) {
  StdinPipe keyboard;
  std::string many;
  for (int i = 0; i < 3000; i++) many.append("m").append(std::to_string(i)).append("\n");
  keyboard.Write(many);
  keyboard.Close();
  char token[TOKEN_SIZE];
  for (int i = 0; i < 3000; i++) {
    ASSERT_GT(InputPending(), 0) << i;
    ASSERT_GT(ReadToken(stdin, token, sizeof token), 0) << i;
    ASSERT_EQ(std::string(token), std::string("m").append(std::to_string(i)));
  }
  EXPECT_EQ(InputPending(), 0);
  EXPECT_EQ(InputAtEnd(), 1);
}

}  // namespace
