// User functions: the records .FUNCTION leaves, the in-place copy of a call
// inside another body, the namespace lookup, the stacks a call registers
// and what deleting a function frees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directives_fixture.h"

namespace {

class UserFunctions : public DirectiveTest {
 protected:
  void SetUp() override {
    DirectiveTest::SetUp();
    free_user_functions();
    free_stacks();
    definitions_map = map_create();
    can_calculate_now = 1;
    condition_mode = 0;
    options.label_deltas_enabled = 1;
  }
  void TearDown() override {
    free_user_functions();
    free_stacks();
    DirectiveTest::TearDown();
  }

  // One expression, as input_number hands it over.
  int calculate(const std::string &expression) {
    load(expression);
    int32_t value = 0, cursor = 0;
    captured_stream errors(2);
    int result = STACK_CALCULATE(source_text, &value, &cursor, 0);
    messages = errors.text();
    return result;
  }

  // The items of a stack as "type:value-or-name" words.
  static std::string shape(const stack *s) {
    std::string text;
    for (int32_t i = 0; i < s->item_count; i++) {
      const stack_item &item = s->stack_items[i];
      if (!text.empty())
        text += ' ';
      switch (item.type) {
        case ITEM_KIND_LABEL:
          text += item.string;
          break;
        case ITEM_KIND_OPERATOR:
          text += "op" + std::to_string(static_cast<int>(item.value));
          break;
        case ITEM_KIND_STACK:
          text += "[" + shape(stack_get(static_cast<int32_t>(item.value), 1)) + "]";
          break;
        case ITEM_KIND_STATE_QUERY:
          text += "query" + std::to_string(static_cast<int>(item.value));
          break;
        default:
          text += std::to_string(static_cast<int>(item.value));
      }
    }
    return text;
  }
};

TEST_F(UserFunctions, DefinitionsRecordTheirParametersAndBodies) {
  ASSERT_EQ(run(".FUNCTION twice(x) x*2\n"
                ".FUNCTION ten() 10\n"
                ".FUNCTION pi() 3.5\n"
                ".DEFINE pair(a,\n b) a-b\n"
                ".FUNCTION same(x) x\n"),
            SUCCEEDED)
      << messages;
  struct expected {
    const char *name;
    std::vector<std::string> parameters;
    int kind;
    double value;
    const char *body;  // the template's items, or null
  } cases[] = {
      {"twice", {"x"}, FUNCTION_BODY_STACK, 0, "x 2 op2"}, {"ten", {}, FUNCTION_BODY_WHOLE, 10, nullptr},
      {"pi", {}, FUNCTION_BODY_FLOAT, 3.5, nullptr},       {"pair", {"a", "b"}, FUNCTION_BODY_STACK, 0, "a b op1"},
      {"same", {"x"}, FUNCTION_BODY_STACK, 0, "x"},
  };
  for (const expected &c : cases) {
    SCOPED_TRACE(c.name);
    const user_function *f = find_user_function(c.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parameters, c.parameters);
    EXPECT_EQ(f->body_kind, c.kind);
    if (c.body == nullptr) {
      EXPECT_EQ(f->value, c.value);
      EXPECT_EQ(f->body, nullptr);
      continue;
    }
    ASSERT_NE(f->body, nullptr);
    EXPECT_EQ(f->body->in_function_body, 1);
    EXPECT_EQ(f->value, f->body->id);
    EXPECT_EQ(shape(f->body), c.body);
  }
  // The line break inside the parameter list was counted.
  EXPECT_EQ(find_user_function("same")->line_number, 5);
}

TEST_F(UserFunctions, ACallInsideABodyIsCopiedInPlace) {
  ASSERT_EQ(run(".FUNCTION twice(x) x*2\n"
                ".FUNCTION g(y) 1+twice(y+3)\n"
                ".FUNCTION step() align()*2\n"),
            SUCCEEDED)
      << messages;
  const user_function *g = find_user_function("g");
  ASSERT_NE(g, nullptr);
  // The call's items stand where the call was, a nested argument stack
  // becoming a template of its own.
  EXPECT_EQ(shape(g->body), "1 [y 3 op0] 2 op2 op0");
  for (int32_t i = 0; i < g->body->item_count; i++) {
    if (g->body->stack_items[i].type == ITEM_KIND_STACK) {
      EXPECT_EQ(stack_get(static_cast<int32_t>(g->body->stack_items[i].value), 1)->in_function_body, 1);
    }
  }
  // align() is asked again at every call.
  EXPECT_EQ(shape(find_user_function("step")->body), "query2 2 op2");
  current_alignment = 8;
  ASSERT_EQ(calculate("step()"), SUCCEEDED);
  EXPECT_EQ(number_value, 16);
  ASSERT_EQ(calculate("g(2)"), SUCCEEDED);
  EXPECT_EQ(number_value, 11);
}

TEST_F(UserFunctions, AnUnknownResultBecomesASingleUseCopy) {
  ASSERT_EQ(run(".FUNCTION sum(a,b) a+b\n.FUNCTION g(a) sum(a+1, 2)\n"), SUCCEEDED) << messages;
  const user_function *g = find_user_function("g");
  const std::string template_shape = shape(g->body);
  int32_t before = s_stack_calculations_count;
  ASSERT_EQ(calculate("g(far)"), NUMBER_STACK);
  // One stack for the call, one for the nested copy; the template is untouched.
  EXPECT_EQ(s_stack_calculations_count, before + 2);
  const stack *call = stack_get(last_stack_id, 1);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->single_use, 1);
  EXPECT_EQ(call->in_function_body, 0);
  EXPECT_EQ(shape(call), "[far 1 op0] 2 op0");
  EXPECT_EQ(shape(g->body), template_shape);
  EXPECT_EQ(template_shape, "[a 1 op0] 2 op0");
}

TEST_F(UserFunctions, CallsLookUnderTheNamespaceFirst) {
  ASSERT_EQ(run(".FUNCTION f() 1\n.FUNCTION lib.f() 2\n"), SUCCEEDED) << messages;
  ASSERT_EQ(calculate("f()"), SUCCEEDED);
  EXPECT_EQ(number_value, 1);
  active_files.back().name_space = "lib";
  ASSERT_EQ(calculate("f()"), SUCCEEDED);
  EXPECT_EQ(number_value, 2);
  ASSERT_EQ(calculate("definedfunction(f)"), SUCCEEDED);
  EXPECT_EQ(number_value, 1);
  // Without a namespace function of that name the plain one answers.
  active_files.back().name_space = "other";
  ASSERT_EQ(calculate("f()"), SUCCEEDED);
  EXPECT_EQ(number_value, 1);
  // definedfunction() takes the plain name only for a name with a dot.
  ASSERT_EQ(calculate("definedfunction(f)"), SUCCEEDED);
  EXPECT_EQ(number_value, 0);
  ASSERT_EQ(calculate("definedfunction(lib.f)"), SUCCEEDED);
  EXPECT_EQ(number_value, 1);
}

TEST_F(UserFunctions, DeletingAFunctionFreesItsBody) {
  ASSERT_EQ(run(".FUNCTION twice(x) x*2\n"), SUCCEEDED) << messages;
  int32_t id = find_user_function("twice")->body->id;
  ASSERT_NE(stack_get(id, 0), nullptr);
  ASSERT_EQ(run(".DELFUNCTION twice\n"), SUCCEEDED);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(find_user_function("twice"), nullptr);
  EXPECT_EQ(stack_get(id, 0), nullptr);
  EXPECT_EQ(user_functions_first, nullptr);
  EXPECT_EQ(user_functions_last, nullptr);
  // A failed definition keeps its record, without a body.
  ASSERT_EQ(run(".FUNCTION broken(x)\n"), FAILED);
  ASSERT_NE(find_user_function("broken"), nullptr);
  EXPECT_EQ(find_user_function("broken")->body_kind, FUNCTION_BODY_NONE);
  EXPECT_EQ(calculate("broken(1)"), FAILED);
  EXPECT_EQ(messages, "INPUT_NUMBER: Function \"broken\" didn't return a stack calculation or a value.\n");
}

}  // namespace
