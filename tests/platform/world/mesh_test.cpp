// Generated meshes face outwards and show pictures the right way round through a camera; skinned
// meshes give bone matrices that move their vertices with the bones.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/world/primitives.h"
#include "world_fixture.h"

namespace ww::world {
namespace {

struct ShapeCase {
  const char* name;
  std::function<Mesh()> make;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, AreWholeAndFaceOutwards) {
  const Mesh mesh = GetParam().make();
  ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
  ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  ASSERT_EQ(mesh.subMeshes.size(), 1u);
  EXPECT_EQ(mesh.subMeshes[0].indexCount, mesh.indices.size());
  int faces = 0;
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const glm::vec3 a = mesh.positions[mesh.indices[i]];
    const glm::vec3 b = mesh.positions[mesh.indices[i + 1]];
    const glm::vec3 c = mesh.positions[mesh.indices[i + 2]];
    const glm::vec3 cross = glm::cross(b - a, c - a);
    if (glm::length(cross) < 1e-6f) continue;  // a sphere's pole
    const glm::vec3 normal =
        mesh.normals[mesh.indices[i]] + mesh.normals[mesh.indices[i + 1]] + mesh.normals[mesh.indices[i + 2]];
    // Left-handed coordinates: the cross product of a front face points to its back.
    EXPECT_LT(glm::dot(cross, normal), 0) << "triangle " << i / 3;
    ++faces;
  }
  EXPECT_GT(faces, 0);
}

INSTANTIATE_TEST_SUITE_P(Primitives, Shapes,
                         testing::Values(ShapeCase{"box",
                                                   [] {
                                                     return MakeBox({1, 2, 3});
                                                   }},
                                         ShapeCase{"quad",
                                                   [] {
                                                     return MakeQuad({2, 1});
                                                   }},
                                         ShapeCase{"disc", [] { return MakeDisc(1, 12); }},
                                         ShapeCase{"cylinder", [] { return MakeCylinder(1, 2, 8); }},
                                         ShapeCase{"sphere", [] { return MakeSphere(1, 8, 6); }}),
                         [](const auto& test) { return std::string(test.param.name); });

class Meshes : public WorldFixture {
 protected:
  // A camera at heading 180 looking at the origin from +z.
  Camera& Viewer() {
    Node& node = Add("viewer");
    node.localPosition = {0, 0, 10};
    node.SetLocalEulerAngles({0, 180, 0});
    Camera& camera = node.Add<Camera>();
    camera.orthographic = true;
    return camera;
  }
  // Twice the signed area on screen with y up: positive for counter-clockwise.
  static float ScreenWinding(const Camera& camera, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec2 p = *camera.WorldToScreen(a), q = *camera.WorldToScreen(b), r = *camera.WorldToScreen(c);
    return -((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
  }
};

TEST_F(Meshes, AQuadInFrontOfACameraShowsItsPictureUprightAndUnmirrored) {
  const Camera& camera = Viewer();
  const Mesh quad = MakeQuad({2, 2});
  for (std::size_t i = 0; i < quad.positions.size(); ++i) {
    const glm::vec2 screen = *camera.WorldToScreen(quad.positions[i]);
    // u grows to the right and v downwards on screen.
    EXPECT_EQ(quad.uvs[i].x > 0.5f, screen.x > 960) << i;
    EXPECT_EQ(quad.uvs[i].y > 0.5f, screen.y > 540) << i;
  }
  for (std::size_t i = 0; i < quad.indices.size(); i += 3) {
    EXPECT_GT(ScreenWinding(camera, quad.positions[quad.indices[i]], quad.positions[quad.indices[i + 1]],
                            quad.positions[quad.indices[i + 2]]),
              0);
  }
}

TEST_F(Meshes, TheFrontOfABoxIsCounterClockwiseOnScreenAndItsBackIsNot) {
  const Camera& camera = Viewer();
  const Mesh box = MakeBox({2, 2, 2});
  int front = 0, back = 0;
  for (std::size_t i = 0; i < box.indices.size(); i += 3) {
    const float z = box.normals[box.indices[i]].z;
    if (z == 0) continue;
    const float winding = ScreenWinding(camera, box.positions[box.indices[i]],
                                        box.positions[box.indices[i + 1]], box.positions[box.indices[i + 2]]);
    (z > 0 ? front : back) += winding > 0 ? 1 : 0;
  }
  EXPECT_EQ(front, 2);
  EXPECT_EQ(back, 0);
}

TEST_F(Meshes, BoneMatricesMoveSkinnedVerticesWithTheirBones) {
  Node& figure = Add("figure");
  figure.localPosition = {5, 0, 0};
  Node& hips = figure.AddChild("hips");
  Node& arm = hips.AddChild("arm");
  arm.localPosition = {1, 1, 0};
  Mesh mesh;
  Append(mesh, MakeBox({0.2f, 0.2f, 0.2f}), glm::mat4(1), 0);
  Append(mesh, MakeBox({0.2f, 0.2f, 0.2f}), glm::translate(glm::mat4(1), {1, 1, 0}), 1, true);
  ASSERT_EQ(mesh.subMeshes.size(), 2u);
  ASSERT_EQ(mesh.boneIndices.size(), mesh.positions.size());
  auto& skin = figure.Add<SkinnedMeshRenderer>();
  skin.bones = {&hips, &arm};
  mesh.bindPoses = BindPoses(figure, skin.bones);
  skin.mesh = std::make_shared<const Mesh>(mesh);

  // At the bind pose every matrix is the identity.
  for (const glm::mat4& matrix : skin.BoneMatrices())
    EXPECT_TRUE(Near(glm::vec3(matrix * glm::vec4(1, 2, 3, 1)), {1, 2, 3}));

  // Turning the arm a quarter about its own y swings its vertices round the arm's origin; the
  // figure's own move plays no part, as the renderer draws with the figure's world matrix.
  arm.SetLocalEulerAngles({0, 90, 0});
  figure.localPosition = {9, 0, 0};
  const auto matrices = skin.BoneMatrices();
  const glm::vec3 tip(1.1f, 1, 0);  // a vertex of the arm's box, 0.1 right of its centre
  EXPECT_TRUE(Near(glm::vec3(matrices[1] * glm::vec4(tip, 1)), {1, 1, -0.1f}));
  EXPECT_TRUE(Near(glm::vec3(matrices[0] * glm::vec4(tip, 1)), tip));
  EXPECT_EQ(mesh.boneIndices.front().x, 0u);
  EXPECT_EQ(mesh.boneIndices.back().x, 1u);
}

}  // namespace
}  // namespace ww::world
