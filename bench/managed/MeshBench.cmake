# The mesh vertices benchmark's managed side, with the engine, in a Data folder
# of its own.
set(_mesh_fixture "${QORTA_MANAGED_OUTPUT}/meshbench/build/MeshBenchFixture.dll")
qorta_managed_assembly(MeshBenchFixture OUTPUT "${_mesh_fixture}" SOURCES managed/MeshBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" DEPENDS QortaEngine)
qorta_managed_folder(mesh_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/meshbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_mesh_fixture}"
  DEPENDS QortaEngine MeshBenchFixture)
add_dependencies(bench_mesh_vertices mesh_bench_fixtures)
