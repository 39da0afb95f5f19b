# The GUI layout benchmark's managed side, with the engine and the game
# assembly, in a Data folder of its own.
set(_gui_layout_game "${QORTA_MANAGED_OUTPUT}/game")
set(_gui_layout_fixture "${QORTA_MANAGED_OUTPUT}/guilayoutbench/build/GuiLayoutBenchFixture.dll")
qorta_managed_assembly(GuiLayoutBenchFixture OUTPUT "${_gui_layout_fixture}" SOURCES managed/GuiLayoutBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" DEPENDS QortaEngine)
qorta_managed_folder(gui_layout_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/guilayoutbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_gui_layout_game}/Assembly-CSharp.dll"
        "${_gui_layout_game}/BrenwickSecurity.dll" "${_gui_layout_game}/Durvan.dll"
        "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll" ${QORTA_KIT_ASSEMBLIES} "${_gui_layout_fixture}"
  DEPENDS QortaEngine GameAssembly BrenwickSecurity GuiLayoutBenchFixture)
add_dependencies(bench_gui_layout gui_layout_bench_fixtures)
