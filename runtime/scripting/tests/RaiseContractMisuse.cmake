# Compiles internal calls that misuse the raise helpers and fails unless the
# compiler refuses each of them; a correct internal call must compile, so a
# broken compile command cannot pass for a refusal.
# cmake -DCXX=<compiler> -DSOURCE_DIR=<repo> -DINCLUDES=<dir|dir> -DWORK=<dir> -P RaiseContractMisuse.cmake
string(REPLACE "|" ";" _includes "${INCLUDES}")
set(_flags -std=c++20 -fsyntax-only -Werror=unused-result "-I${SOURCE_DIR}")
foreach(_dir ${_includes})
  list(APPEND _flags "-I${_dir}")
endforeach()

set(_header "#include \"runtime/scripting/ScriptingGlue.h\"\n")
set(_correct "int Length(void* p, int n) { if (n < 0) SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException(\"n %d\", n), 0); SCRIPTINGAPI_NULL_CHECK_OR_RETURN(p, 0); return n; }\nvoid Touch(void* p) { SCRIPTINGAPI_NULL_CHECK_OR_RETURN(p); SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException(\"x\")); }\n")
# One case a line, "name=body"; "$" stands for ";", which would split the list.
set(_cases
  "raise as a statement=void F() { ThrowArgumentException(\"x\")$ }"
  "null check ignored=void F(void* p) { ScriptNullCheckOrRaise(p)$ }"
  "no result after a raise=int F() { SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException(\"x\"))$ }"
  "null check without a result=int F(void* p) { SCRIPTINGAPI_NULL_CHECK_OR_RETURN(p)$ return 1$ }"
  "a result from a void call=void F() { SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException(\"x\"), 0)$ }"
  "not a raise helper=int G()$ int F() { SCRIPTINGAPI_RAISE_AND_RETURN(G(), 0)$ }")

function(compile name body out)
  string(MAKE_C_IDENTIFIER "${name}" _file)
  file(WRITE "${WORK}/${_file}.cpp" "${_header}${body}\n")
  execute_process(COMMAND "${CXX}" ${_flags} "${WORK}/${_file}.cpp" RESULT_VARIABLE _result OUTPUT_QUIET ERROR_QUIET)
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

compile("correct use" "${_correct}" _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "correct use of the raise helpers does not compile")
endif()
set(_accepted)
foreach(_case ${_cases})
  string(FIND "${_case}" "=" _split)
  string(SUBSTRING "${_case}" 0 ${_split} _name)
  math(EXPR _split "${_split} + 1")
  string(SUBSTRING "${_case}" ${_split} -1 _body)
  string(REPLACE "$" ";" _body "${_body}")
  compile("${_name}" "${_body}" _result)
  if(_result EQUAL 0)
    list(APPEND _accepted "${_name}")
  endif()
endforeach()
if(_accepted)
  message(FATAL_ERROR "misuse compiled: ${_accepted}")
endif()
message(STATUS "every misuse of the raise helpers was refused")
