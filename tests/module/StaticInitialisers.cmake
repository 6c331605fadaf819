# Fails when the shared module LIBRARY has a static initialiser besides its start-up
# (Exports.cpp). The order in which the initialisers of different objects run follows the
# link order, which the generator decides, so whatever start-up reads elsewhere must need
# no initialiser of its own.
cmake_minimum_required(VERSION 3.22)
execute_process(COMMAND nm ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm cannot read ${LIBRARY}")
endif()
string(REGEX MATCHALL "_GLOBAL__sub_I_[A-Za-z0-9_.]+" initialisers "${symbols}")
# An optimiser may split an initialiser and name its unlikely part "<name>.cold".
list(TRANSFORM initialisers REPLACE "\\.cold$" "")
list(REMOVE_DUPLICATES initialisers)
if(NOT "_GLOBAL__sub_I_Exports.cpp" IN_LIST initialisers)
  message(FATAL_ERROR "${LIBRARY} has no symbol for its start-up initialiser (stripped?)")
endif()
list(REMOVE_ITEM initialisers "_GLOBAL__sub_I_Exports.cpp")
if(initialisers)
  message(FATAL_ERROR "Static initialisers besides the start-up in ${LIBRARY}: ${initialisers}")
endif()
