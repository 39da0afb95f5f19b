# The one-frame draw benchmark's managed side, with the engine, in a Data
# folder of its own.
set(_draw_mesh_fixture "${QORTA_MANAGED_OUTPUT}/drawmeshbench/build/DrawMeshBenchFixture.dll")
qorta_managed_assembly(DrawMeshBenchFixture OUTPUT "${_draw_mesh_fixture}" SOURCES managed/DrawMeshBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" DEPENDS QortaEngine)
qorta_managed_folder(draw_mesh_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/drawmeshbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_draw_mesh_fixture}"
  DEPENDS QortaEngine DrawMeshBenchFixture)
add_dependencies(bench_graphics_draw_mesh draw_mesh_bench_fixtures)
