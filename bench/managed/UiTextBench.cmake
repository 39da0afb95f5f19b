# The text benchmark's managed side, with the engine and the game assembly (and
# the libraries it references), in a Data folder of its own.
set(_ui_text_game "${QORTA_MANAGED_OUTPUT}/game")
set(_ui_text_fixture "${QORTA_MANAGED_OUTPUT}/uitextbench/build/UiTextBenchFixture.dll")
qorta_managed_assembly(UiTextBenchFixture OUTPUT "${_ui_text_fixture}" SOURCES managed/UiTextBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_ui_text_game}/Assembly-CSharp.dll"
  DEPENDS QortaEngine GameAssembly)
qorta_managed_folder(ui_text_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/uitextbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_ui_text_game}/Assembly-CSharp.dll"
        "${_ui_text_game}/BrenwickSecurity.dll" "${_ui_text_game}/Durvan.dll" "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll"
        ${QORTA_KIT_ASSEMBLIES} "${_ui_text_fixture}"
  DEPENDS QortaEngine GameAssembly UiTextBenchFixture)
add_dependencies(bench_ui_text ui_text_bench_fixtures)
